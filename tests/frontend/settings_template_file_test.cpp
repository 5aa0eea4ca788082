/*
 * Checks the JSON form of a settings template in both directions. Writing gives only the features
 * and parameters the template fixes, by name, and parsing takes such text back to an equal
 * template. Bad input is refused with a message saying why, and the template passed in is left
 * unchanged.
 */
#include "frontend/settings_template_file.h"

#include <gtest/gtest.h>

namespace tarvik::frontend {
namespace {

TEST(SettingsTemplateFile, WritesOnlyWhatTheTemplateFixesAndReadsItBack) {
    CSettingsTemplate settings;
    // Only these three entries are set, so only they are written. Index 2 is named infraredSensor
    // and index 7 eventsReadout, both listed in index order.
    settings.features[7] = true;
    settings.features[2] = false;
    settings.parameters[0] = 1500u;
    const std::string text = SettingsTemplateText(settings);
    EXPECT_EQ(text,
              "{\n  \"features\": {\n    \"infraredSensor\": false,\n    \"eventsReadout\": "
              "true\n  },\n  \"parameters\": {\n    \"pulseWidth\": 1500\n  }\n}\n");
    CSettingsTemplate read;
    std::string error;
    ASSERT_TRUE(ParseSettingsTemplate(text, read, error)) << error;
    EXPECT_EQ(read, settings);
}

TEST(SettingsTemplateFile, TakesFeaturesAsTheJsonReportShowsThem) {
    CSettingsTemplate read;
    std::string error;
    ASSERT_TRUE(
        ParseSettingsTemplate(R"({"features": {"showLeds": 1, "radarSensor": 0}})", read, error))
        << error;
    // The numbers 1 and 0 are accepted as true and false, for showLeds at index 8 and radarSensor
    // at index 1.
    EXPECT_EQ(read.features[8], true);
    EXPECT_EQ(read.features[1], false);
    // An empty object is a valid template.
    EXPECT_TRUE(ParseSettingsTemplate("{}", read, error)) << error;
}

TEST(SettingsTemplateFile, RefusesWhatIsNotATemplateSayingWhy) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[]", "a settings template is a JSON object with \"features\" and \"parameters\""},
        {R"({"password": "12345"})",
         "unknown key \"password\": a template has \"features\" and \"parameters\""},
        {R"({"features": []})", "\"features\" must be an object of settings by name"},
        {R"({"features": {"radar": true}})", "unknown feature \"radar\" in \"features\""},
        {R"({"features": {"showLeds": 2}})", "\"showLeds\" takes true or false, not 2"},
        {R"({"parameters": {"pulseWidth": -1}})",
         "\"pulseWidth\" takes a whole number from 0 to 4294967295, not -1"},
        {R"({"parameters": {"pulseWidth": 4294967296}})",
         "\"pulseWidth\" takes a whole number from 0 to 4294967295, not 4294967296"},
        {R"({"parameters": {"pulseWidth": "1000"}})",
         "\"pulseWidth\" takes a whole number from 0 to 4294967295, not \"1000\""},
        {R"({"parameters": {"eventsReadout": 1}})",
         "unknown parameter \"eventsReadout\" in \"parameters\""},
    };
    for (const auto& c : cases) {
        CSettingsTemplate read;
        // Set beforehand so each failed parse can be shown to leave the template as it was.
        read.features[0] = true;
        std::string error;
        EXPECT_FALSE(ParseSettingsTemplate(c.text, read, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(read.features[0], true) << "left as it was: " << c.text;
    }
}

}  // namespace
}  // namespace tarvik::frontend
