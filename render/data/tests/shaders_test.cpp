// The shader language read record by record, parameter texts, shader texts, and a shader's
// defaults found in shaders.txt along its three places.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/data/finishes.h"
#include "render/data/shaders.h"
#include "render/data/tests/host_fixture.h"

namespace {

// Feeds shader description text to the reader and checks the parameters, return codes and alerts
// that come back. The fixture's read helper writes the text to a file, parses record by record
// until the wanted surface shader, an error or the end, and flattens the outcome to one string.
// Parameter lists belong to the caller once taken or parsed, so the tests free them with
// shd_params_free. The reader keeps its state between calls, which is why each read begins with
// shd_reader_begin and ends with shd_free_current. Other tests apply parsed parameters to a finish
// and look shaders.txt up through the search folders.
class ShadersTest : public HostDataTest {
  protected:
    // The parameters of the surface shader `shader` read from `text` in the list mode, as
    // "name=value" words, or "error" / "none" with what was alerted in `said`.
    std::string read(const std::string& text, const char* shader, std::string* said = nullptr) {
        const std::string path = dir_.path("list.txt");
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // closed before fopen reads it.
        std::ofstream(path) << text;
        dir_.leave("list.txt");
        std::FILE* file = std::fopen(path.c_str(), "r");
        // The 3 is the type code that opens a surface record, as in (3 "nullsurf"), and it is
        // matched together with the shader name.
        shd_reader_begin(file, "list.txt", ShaderMode::kShaderList, 3, shader, nullptr, true);
        std::string result = "none";
        for (;;) {
            // 1 means an error and -1 the end of the records. Any other value means a record was
            // read, and the loop goes on unless that record was the one sought.
            const int parsed = shd_parse_record();
            if (parsed == 1) {
                result = "error";
                break;
            }
            if (parsed == -1) break;
            if (shd_reader().found) {
                // Taking the parameters hands the list to this code, so it is copied into the
                // string and then freed here.
                ShaderParam* params = shd_take_params();
                result.clear();
                for (const ShaderParam* p = params; p != nullptr; p = p->next) {
                    result += (result.empty() ? "" : " ") + std::to_string(p->kind) + ":" +
                              p->name + "=" + p->value;
                }
                shd_params_free(&params);
                break;
            }
        }
        // Needed on every way out of the loop, since an error can stop the reader with a record
        // half read.
        shd_free_current();
        std::fclose(file);
        // Read even when the caller passes no `said`, so that alerts from one text do not show up
        // in the check of the next.
        const std::string alerted = output();
        if (said != nullptr) *said = alerted;
        return result;
    }
};

TEST_F(ShadersTest, TheLanguageReadsRecordsOrReportsOneError) {
    struct Case {
        const char* text;
        const char* shader;
        const char* result;
        const char* alert;  // a part of what was alerted, or ""
    };
    // Blanks inside quoted names are dropped, so "null surf" matches nullsurf and "K a" gives Ka,
    // while values keep theirs. A blank line must close each record, and a second header before it
    // is a syntax error. Two blank lines in a row end the reading, so b is never reached in the
    // fourth row. Columns count from 1: in (11 "Ka" "1:2") the colon is the 12th character.
    const Case cases[] = {
        {"(3 \"nullsurf\")\n(11 \"Ka\" \"0.3\")\n(12 \"new_color\" \"1, 2 ,3\")\n\n", "nullsurf",
         "11:Ka=0.3 12:new_color=1, 2 ,3", ""},
        {"(3 \"null surf\")\n(11 \"K a\" \"0.3\")\n\n", "nullsurf", "11:Ka=0.3", ""},
        {"(3 \"nullsurf\")\n(11 \"Ka\" \"0.3\")\n", "nullsurf", "error", "syntax error"},
        {"(3 \"a\")\n\n\n(3 \"b\")\n(11 \"Ka\" \"1\")\n\n", "b", "none", ""},
        {"(6 \"odd\")\n(11 \"Ka\" \"1\")\n\n(3 \"b\")\n(11 \"Kd\" \"2\")\n\n", "b", "11:Kd=2",
         "Shader type \"6\" in shaders.txt\nis out of range (ignored)."},
        {"(3 \"b\")\n(16 \"Ka\" \"1\")\n(11 \"Kd\" \"2\")\n\n", "b", "error",
         "Error: Nonexistant parameter type \"16\" on line 2,\ncolumn 1 of list.txt.\n"},
        {"(3 \"b\")\n(11 \"Ka\" \"1:2\")\n\n", "b", "error",
         "Error: invalid character on line 2,\ncolumn 12 of list.txt.\n"},
        {"(3 \"b\")\n(11 \"Ka\" \"1\\2\")\n\n", "b", "error", "invalid character"},
        {"(3 \"b\")\n(11 \"\" \"1\")\n\n", "b", "error", "\"\" is an illegal parameter name"},
        {"(23 \"p\" \"b\")\n\n", "b", "error", "there shouldn't be an extra name"},
        {"(3 \"b\")\n(3 \"c\")\n\n", "b", "error", "syntax error"},
    };
    for (const Case& c : cases) {
        std::string said;
        EXPECT_EQ(read(c.text, c.shader, &said), c.result) << c.text;
        // An empty `alert` is found in any text, so those rows check the result alone.
        EXPECT_NE(said.find(c.alert), std::string::npos) << c.text << "\n" << said;
    }
    // Only the first error of a file is alerted.
    std::string said;
    // The value holds two bad colons, so a reader that went on after the first would alert twice.
    read("(3 \"b\")\n(11 \"Ka\" \"1:2:3\")\n\n", "b", &said);
    // The first and last positions are equal only when the word does not occur twice.
    EXPECT_EQ(said.find("Error:"), said.rfind("Error:"));
}

// Every truncation and single-byte corruption of a file, and of a parameter text, is read to an
// answer: records, none, or one error, with nothing left allocated.
TEST_F(ShadersTest, TruncatedAndCorruptedInputIsReadToAnAnswer) {
    const std::string file =
        "(3 \"a\")\n(11 \"Ka\" \"0.3\")\n(12 \"c\" \"1 2 3\")\n\n"
        "(23 \"p\")\n(13 \"t\" \"x\")\n\n(3 \"b\")\n(11 \"Kd\" \"2\")\n\n";
    const std::string params = "(11 \"Ka\" \"0.3\")(12 \"c\" \"1 2 3\")";
    // These bytes end strings, open or close quotes and groups, break lines, or are refused in
    // values. Where char is signed, 0xFF has the value -1, the usual EOF, so it can be mistaken
    // for the end of the file.
    const char corruptions[] = {'\0', '"', '(', ')', '\n', '\\', static_cast<char>(0xFF)};
    std::vector<std::string> files, texts;
    for (std::size_t length = 0; length < file.size(); ++length) {
        files.push_back(file.substr(0, length));
    }
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (char byte : corruptions) {
            files.push_back(file);
            files.back()[at] = byte;
        }
    }
    // Each position gives one prefix and seven altered copies. The 31 characters of `params`
    // therefore make 31 * 8 = 248 texts.
    for (std::size_t at = 0; at < params.size(); ++at) {
        texts.push_back(params.substr(0, at));
        for (char byte : corruptions) {
            texts.push_back(params);
            texts.back()[at] = byte;
        }
    }
    for (const std::string& text : files) {
        const std::string result = read(text, "b");
        // Shader b has the single parameter Kd, so a record that survives the damage gives exactly
        // 11:Kd=2, and a damaged one must give no record or an error, not a changed value.
        EXPECT_TRUE(result == "none" || result == "error" || result == "11:Kd=2") << text;
    }
    for (const std::string& text : texts) {
        ShaderParam* list = nullptr;
        // The text is passed as a C string, so a '\0' put into it works as a truncation here,
        // whereas in the files the byte is written and read as data. The return value is ignored
        // because either answer is allowed.
        shd_parse_params(text.c_str(), &list);
        shd_params_free(&list);
        EXPECT_EQ(list, nullptr);
    }
}

TEST_F(ShadersTest, ParameterTextsParseIntoLists) {
    ShaderParam* list = nullptr;
    ASSERT_EQ(shd_parse_params("(11 \"Ka\" \"0.3\")(11 \"Kd\" \"0.7\") (12 \"c\" \"1 2 3\")", &list),
              1);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->name, "Ka");
    EXPECT_STREQ(list->next->value, "0.7");
    EXPECT_EQ(list->next->next->kind, 12);
    EXPECT_STREQ(list->next->next->value, "1 2 3");
    shd_params_free(&list);
    EXPECT_EQ(list, nullptr);
    // An empty text is a success with no parameters, unlike the malformed texts below, which
    // return 0.
    EXPECT_EQ(shd_parse_params("", &list), 1);
    EXPECT_EQ(list, nullptr);
    // The last text has a complete first group before the broken one. The list must still come
    // back null, so the group already parsed is not left for the caller to free.
    for (const char* bad : {"(11 \"Ka\" 0.3)", "(11 \"Ka)", "(11)", "(11 \"Ka\" \"0.3\")(11"}) {
        EXPECT_EQ(shd_parse_params(bad, &list), 0) << bad;
        EXPECT_EQ(list, nullptr);
    }
}

TEST_F(ShadersTest, ShaderTextsGiveTheShaderName) {
    char text[200] = "(\"nullsurf\" \"\")";
    char* second = nullptr;
    // The split works in place: `text` is overwritten with the bare name. An empty second string
    // gives a null pointer, not an allocated "".
    ASSERT_EQ(shd_split_surface(text, &second), 1);
    EXPECT_STREQ(text, "nullsurf");
    EXPECT_EQ(second, nullptr);
    std::snprintf(text, sizeof text, "(\"wood\" \"[grain]\")");
    ASSERT_EQ(shd_split_surface(text, &second), 1);
    EXPECT_STREQ(text, "wood");
    EXPECT_STREQ(second, "[grain]");  // one pair of quotes or brackets goes
    // A second part that is not empty is allocated for the caller, who must free it.
    rnd_free(second);
    std::snprintf(text, sizeof text, "plain");
    // The second pointer may be null when the caller wants only the name, and a text without
    // parentheses is taken as the name itself.
    EXPECT_EQ(shd_split_surface(text, nullptr), 1);
    EXPECT_STREQ(text, "plain");
    // With its parentheses this is 142 characters, which fits the 200-byte buffer uncut, so the
    // refusal comes from the length of the name and not from snprintf.
    std::snprintf(text, sizeof text, "(%s)", std::string(140, 'x').c_str());
    EXPECT_EQ(shd_split_surface(text, nullptr), 0);
    std::snprintf(text, sizeof text, "( )");
    EXPECT_EQ(shd_split_surface(text, nullptr), 0);
}

TEST_F(ShadersTest, NullsurfParametersSetOnlyWhatTheyName) {
    Finish* finish = nullptr;
    fin_alloc(&finish);
    fin_reset(&finish);
    // Values that differ from each other, so that any coefficient touched by a list naming only Ks
    // would show.
    finish->ka = 0.1;
    finish->kd = 0.2;
    finish->exponent = 5.0;
    ShaderParam* list = nullptr;
    ASSERT_EQ(shd_parse_params("(11 \"Ks\" \"0.4\")", &list), 1);
    // Another shader's name makes the call do nothing, not even set the present flag.
    shd_apply_nullsurf("othersurf", list, finish);
    EXPECT_EQ(finish->flags, 0);
    shd_apply_nullsurf("nullsurf", list, finish);
    EXPECT_DOUBLE_EQ(finish->ks, 0.4);
    EXPECT_DOUBLE_EQ(finish->ka, 0.1);
    EXPECT_DOUBLE_EQ(finish->kd, 0.2);
    EXPECT_DOUBLE_EQ(finish->exponent, 5.0);
    EXPECT_EQ(finish->flags, kFinishPresent);
    shd_params_free(&list);
    // A blank value falls back to the default, so Ka goes from 0.1 to 0.3. Roughness acts
    // inversely on the exponent, but 0.0001 ends at 1000, where the plain reciprocal would be
    // 10000.
    ASSERT_EQ(shd_parse_params("(11 \"Ka\" \" \")(11 \"roughness\" \"0.0001\")", &list), 1);
    shd_apply_nullsurf("nullsurf", list, finish);
    EXPECT_DOUBLE_EQ(finish->ka, 0.3);
    EXPECT_DOUBLE_EQ(finish->exponent, 1000.0);
    shd_params_free(&list);
    fin_free(&finish);
}

TEST_F(ShadersTest, DefaultsAreFoundInTheCurrentFolderThenShadeThenQmrk) {
    const std::string list = "(3 \"nullsurf\")\n(11 \"Ka\" \"0.3\")\n\n";
    // The current folder belongs to the whole process, so it is kept here and put back after the
    // last lookup.
    const std::string cwd = std::filesystem::current_path();
    const auto place = [&](const char* folder) {
        std::filesystem::create_directories(dir_.path(folder));
        dir_.leave(folder);
        std::ofstream(dir_.path(folder) + "/shaders.txt") << list;
    };
    place("work");
    place("shade");
    place("qmrk2");
    // This folder exists without a shaders.txt, so the search has to go on to the second folder of
    // the semicolon-separated QMRK value.
    std::filesystem::create_directories(dir_.path("qmrk1"));
    dir_.leave("qmrk1");
    PROBE(quillhost_probe_set_config)(probe_, "SHADE", dir_.path("shade").c_str());
    PROBE(quillhost_probe_set_config)(probe_, "QMRK",
                                      (dir_.path("qmrk1") + ";" + dir_.path("qmrk2")).c_str());
    std::filesystem::current_path(dir_.path("work"));
    ShaderParam* params = nullptr;
    EXPECT_EQ(shd_preset_load('S', &params, "nullsurf", nullptr), 1);
    shd_params_free(&params);
    // All three copies have the same contents, so the parameters cannot tell which one was read.
    // Removing them one by one in search order shows that each later place serves once the earlier
    // ones are gone.
    std::filesystem::remove(dir_.path("work") + "/shaders.txt");
    EXPECT_EQ(shd_preset_load('S', &params, "nullsurf", nullptr), 1);
    shd_params_free(&params);
    std::filesystem::remove(dir_.path("shade") + "/shaders.txt");
    EXPECT_EQ(shd_preset_load('S', &params, "nullsurf", nullptr), 1);
    ASSERT_NE(params, nullptr);
    EXPECT_STREQ(params->name, "Ka");
    shd_params_free(&params);
    // Here the file is found but lacks the shader, which gives a different message from a file
    // found in no place.
    EXPECT_EQ(shd_preset_load('S', &params, "marble", nullptr), 0);
    EXPECT_NE(output().find("Couldn't find a surface shader called\n\"marble\" in shaders.txt."),
              std::string::npos);
    std::filesystem::remove(dir_.path("qmrk2") + "/shaders.txt");
    EXPECT_EQ(shd_preset_load('S', &params, "nullsurf", nullptr), 0);
    std::filesystem::current_path(cwd);
    const std::string said = output();
    EXPECT_NE(said.find("Couldn't find \"shaders.txt\"\n  in "), std::string::npos) << said;
    EXPECT_NE(said.find(" (current directory)\n  or "), std::string::npos) << said;
    EXPECT_NE(said.find(" (SHADE)\n  or "), std::string::npos) << said;
    // The alert shows this folder in upper case with a closing backslash, not as it was spelled in
    // the configuration.
    EXPECT_NE(said.find("QMRK2\\"), std::string::npos) << said;
}

}  // namespace
