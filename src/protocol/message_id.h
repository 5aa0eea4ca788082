#pragma once

#include <cstdint>

namespace tarvik {

// The message ids of the protocol, each named after its command in the
// command table. Two names stand there twice; their second ids, which come
// only from the device, carry the suffix Received.
enum class EMessageId : std::uint8_t {
    RS = 0,
    PR = 1,
    PW = 2,
    CR = 3,
    MR = 4,
    MW = 5,
    ES = 6,
    FE = 7,
    SC = 8,
    RR = 9,
    RW = 10,
    GG = 11,
    GS = 12,
    GC = 13,

    NO = 16,
    VR = 17,
    SR = 18,
    SW = 19,
    DR = 20,
    DW = 21,
    TR = 22,
    TW = 23,
    AR = 24,
    BR = 25,
    RP = 26,
    GV = 27,

    CT = 48,
    CV = 49,
    RT = 50,
    RV = 51,
    ST = 52,
    AT = 53,
    TA = 54,
    TRReceived = 55,
    R0 = 56,
    RX = 57,
    RY = 58,
    RZ = 59,
    RC = 60,
    RM = 61,
    RG = 62,
    XR = 63,
    XW = 64,
    RF = 65,
    SG = 66,
    GL = 67,
    SL = 68,
    DT = 69,
    GB = 70,
    CX = 71,
    CY = 72,
    CZ = 73,
    X1 = 74,
    X0 = 75,
    T1 = 76,
    T0 = 77,
    MT = 80,
    DS = 81,

    WC = 96,
    WG = 97,
    WE = 98,
    WR = 99,
    WA = 100,
    WT = 101,
    WP = 102,
    WH = 103,
    TS = 104,
    TG = 105,
    BS = 106,
    WL = 107,
    PG = 108,
    PS = 109,

    RFReceived = 160,
    RO = 161,
    RU = 162,
    NR = 163,
    NW = 164,

    UC = 232,
    US = 233,
    UD = 234,
    UE = 235,
    UA = 236,

    SE = 224,
    SD = 225,
    SS = 226,
    SO = 227,
    SB = 228,

    ML = 245,
    CC = 246,
    TP = 247,
    CD = 248,
    TE = 249,
    TD = 250,
    SP = 251,
    MO = 252,
    TO = 253,
    DO = 254,
    EE = 255,
};

// The byte a frame carries for the id.
constexpr std::uint8_t IdByte(EMessageId id) {
    return static_cast<std::uint8_t>(id);
}

// The device refuses a request with a UA message of its own: a device error report.
constexpr EMessageId kDeviceErrorReport = EMessageId::UA;

}  // namespace tarvik
