#pragma once

#include <functional>
#include <optional>

#include "app/session_host.h"
#include "device/device_fields.h"

namespace tarvik {

// A command's input, taken only once the command's earlier checks have
// passed, as the window takes its controls only then. Nothing when the front
// end could not take it, after it said why.
template <typename T>
using TypedInput = std::function<std::optional<T>()>;

// Input a front end already holds as values, such as the command line's options.
template <typename T>
TypedInput<T> Given(T value) {
    return [value] { return std::optional<T>(value); };
}

// Input from a front end's controls: its data exchange fills the field view,
// which `convert` turns into the typed value.
template <typename T>
TypedInput<T> FromControls(CSessionHost& host, const CDeviceFields& fields,
                           T (*convert)(const CDeviceFields&)) {
    return [&host, &fields, convert]() -> std::optional<T> {
        if (!host.ControlsToFields()) {
            return std::nullopt;
        }
        return convert(fields);
    };
}

}  // namespace tarvik
