/*
 * Checks how a visit report file is named from a device serial and a start time, and how it is
 * written into a readout directory. Writing the same name twice keeps the first file and puts the
 * second beside it with a _2 suffix. A write into a folder that does not exist fails, and the
 * error names the joined path, the folder and a reason.
 */
#include "app/visit_report_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/readout_directory.h"
#include "support/local_time_of.h"

namespace tarvik::test {
namespace {

TEST(VisitReportFile, NamedAfterTheDeviceAndTheStartAndNeverOverwritten) {
    const std::tm start = LocalTimeOf(2024, 1, 31, 15, 45, 2);
    EXPECT_EQ(VisitReportFileName("WD004711", start), "WD004711_20240131_154502_visit.txt");
    // An empty serial still gives a usable name, with no-serial as its prefix.
    EXPECT_EQ(VisitReportFileName("", start), "no-serial_20240131_154502_visit.txt");

    CReadoutDirectory directory;
    const std::string name = VisitReportFileName("WD004711", start);
    std::string path;
    std::string error;
    ASSERT_TRUE(WriteVisitReportFile(directory.Path(), name, "first\n", path, error)) << error;
    EXPECT_EQ(path, directory.PathOf(name));
    ASSERT_TRUE(WriteVisitReportFile(directory.Path(), name, "second\n", path, error)) << error;
    EXPECT_EQ(path, directory.PathOf("WD004711_20240131_154502_visit_2.txt"));
    EXPECT_EQ(directory.Read(name), "first\n");
    EXPECT_EQ(directory.Read("WD004711_20240131_154502_visit_2.txt"), "second\n");

    // The folder is only named here and never created, so the write below has nowhere to go.
    const std::string missing = directory.PathOf("missing");
    EXPECT_FALSE(WriteVisitReportFile(missing, name, "third\n", path, error));
    // Only the start of the error is fixed, because the reason text after it comes from the
    // system.
    EXPECT_EQ(
        error.rfind("Can not write to file " + (std::filesystem::path(missing) / name).string() +
                        "\nFolder: " + missing + "\nReason: ",
                    0),
        0u)
        << error;
}

}  // namespace
}  // namespace tarvik::test
