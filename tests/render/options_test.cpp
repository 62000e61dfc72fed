// The command line and the automation text: what is taken, what is refused
// with which exit code and message.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/automation.h"
#include "tools/exit_codes.h"
#include "tools/options.h"

namespace {

using render::Options;

// Puts the program name in front, since the parser expects argv as main gets it, with the first
// real argument at index 1. The list is taken by value, so the insertion leaves a test's const
// table row as it was.
bool parse(std::vector<const char*> args, Options& o, std::string& error, int& code) {
    args.insert(args.begin(), "sweepcomb-render");
    return render::parseOptions(static_cast<int>(args.size()), args.data(), o, error, code);
}

// One line that mixes both ways of giving a value, separate (--rate 0.5) and joined (--amount=70).
// The -40 after --feedback has to be read as that option's value although it starts with a dash,
// as an option does.
TEST(Options, TakesAFullCommandLine) {
    Options o;
    std::string error;
    int code = 0;
    ASSERT_TRUE(parse({"in.wav",
                       "-o",
                       "out.flac",
                       "--format=flac-24",
                       "--rate",
                       "0.5",
                       "--amount=70",
                       "--feedback",
                       "-40",
                       "--param",
                       "Rate=2",
                       "--automate",
                       "amount=0:10,2.5:90",
                       "--block",
                       "64",
                       "--spread",
                       "90",
                       "--mix",
                       "50",
                       "--tail",
                       "1.5",
                       "--load-preset",
                       "p.vstpreset",
                       "--save-state",
                       "s.bin",
                       "-q"},
                      o, error, code))
        << error;
    EXPECT_EQ(o.input, "in.wav");
    EXPECT_EQ(o.output, "out.flac");
    EXPECT_EQ(o.format, "flac-24");
    // --rate, --amount, --feedback and --param share one list in command-line order: 0.5, 70, -40,
    // 2. The second Rate is appended and does not replace the first, hence four entries and not
    // three. An entry made by --rate carries the name "Rate", the same text --param was given.
    ASSERT_EQ(o.params.size(), 4u);
    EXPECT_EQ(o.params[0].name, "Rate");
    EXPECT_EQ(o.params[0].value, 0.5);
    EXPECT_EQ(o.params[2].value, -40.0);
    EXPECT_EQ(o.params[3].name, "Rate");
    EXPECT_EQ(o.params[3].value, 2.0);
    ASSERT_EQ(o.automations.size(), 1u);
    // The name stays as typed, in lower case; the parser does not turn it into a parameter's
    // title.
    EXPECT_EQ(o.automations[0].name, "amount");
    EXPECT_EQ(o.block, 64);
    EXPECT_EQ(o.spread, 90.0);
    EXPECT_EQ(o.mix, 50.0);
    // Must be an ASSERT, because the next line dereferences the optional and an empty one would be
    // undefined behaviour.
    ASSERT_TRUE(o.tail.has_value());
    EXPECT_EQ(*o.tail, 1.5);
    EXPECT_EQ(o.loadPreset, "p.vstpreset");
    EXPECT_EQ(o.saveState, "s.bin");
    EXPECT_TRUE(o.quiet);
    // An option that was not given stays empty and gets no default here. The full command line
    // names an input file, and with one --sample-rate would be refused.
    EXPECT_FALSE(o.sampleRate.has_value());
}

TEST(Options, TakesStandardStreamsDashesAndOverwrite) {
    struct Case {
        std::vector<const char*> args;
        std::string input, output;
        bool overwrite;
    };
    // Rows with no input file expect an empty input, and "-" comes through unchanged for either
    // stream. An empty output marks a row that must be refused.
    const Case cases[] = {
        {{"-", "-o", "-", "--format", "wav-float"}, "-", "-", false},
        {{"--", "-in.wav", "-o", "x.wav"}, "", "", false},  // -o after -- is a file name
        {{"-o", "x.wav", "--", "-in.wav"}, "-in.wav", "x.wav", false},
        {{"-o", "x.wav", "-y"}, "", "x.wav", true},
        {{"-o", "x.wav", "--overwrite", "-n"}, "", "x.wav", false},  // the last one wins
        {{"-o", "x.wav", "-n", "--overwrite"}, "", "x.wav", true},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so that an overwrite set by one row cannot leak into the next.
        Options o;
        std::string error;
        int code = 0;
        const bool parsed = parse(c.args, o, error, code);
        // After -- the words -in.wav, -o and x.wav are all inputs, and the message names the first
        // two. The text is fixed here, so another refused row would have to fail in the same way
        // or go into the table of refusals below.
        if (c.output.empty()) {
            EXPECT_FALSE(parsed);
            EXPECT_NE(error.find("more than one input file: \"-in.wav\" and \"-o\""), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(o.input, c.input);
        EXPECT_EQ(o.output, c.output);
        EXPECT_EQ(o.overwrite, c.overwrite);
    }
}

// Each row gives the arguments, the exit code and a piece of the message. The piece is searched
// for as a substring, so a row pins down only the words that tell its refusal from others.
TEST(Options, RefusesWithCodeAndMessage) {
    struct Case {
        std::vector<const char*> args;
        int code;
        const char* message;
    };
    // Malformed automation text has its own exit code, all other rows share exitUsage. Points are
    // counted from 1: "rate=0:1,1" splits at the comma into "0:1" and "1", and the second has no
    // colon, so the message says point 2.
    const Case cases[] = {
        {{}, render::exitUsage, "nothing to do"},
        {{"in.wav"}, render::exitUsage, "nothing to do"},
        {{"-o", "x.wav", "--bogus"}, render::exitUsage, "unknown option --bogus"},
        {{"-o"}, render::exitUsage, "-o needs a value"},
        {{"-o", ""}, render::exitUsage, "needs a file name"},
        {{"-o", "x.wav", "--rate", "fast"}, render::exitUsage, "\"fast\" is not a number"},
        {{"-o", "x.wav", "--rate", "1Hz"}, render::exitUsage, "not a number"},
        {{"-o", "x.wav", "--rate", "nan"}, render::exitUsage, "not a number"},
        {{"-o", "x.wav", "--rate", "inf"}, render::exitUsage, "not a number"},
        {{"-o", "x.wav", "--param", "Rate"}, render::exitUsage, "TITLE=VALUE"},
        {{"-o", "x.wav", "--param", "=3"}, render::exitUsage, "TITLE=VALUE"},
        {{"-o", "x.wav", "--param", "Rate=x"}, render::exitUsage, "not a number"},
        {{"-o", "x.wav", "--block", "0"}, render::exitUsage, "--block"},
        {{"-o", "x.wav", "--block", "1.5"}, render::exitUsage, "--block"},
        {{"-o", "x.wav", "--block", "65537"}, render::exitUsage, "--block"},
        {{"-o", "x.wav", "--mix", "101"}, render::exitUsage, "--mix"},
        {{"-o", "x.wav", "--spread", "-1"}, render::exitUsage, "--spread"},
        {{"-o", "x.wav", "--tail", "-1"}, render::exitUsage, "--tail"},
        {{"-o", "x.wav", "--sample-rate", "100"}, render::exitUsage, "--sample-rate"},
        {{"in.wav", "-o", "x.wav", "--sample-rate", "44100"}, render::exitUsage, "demo signal only"},
        {{"in.wav", "-o", "x.wav", "--channels", "2"}, render::exitUsage, "demo signal only"},
        {{"-o", "x.wav", "--format", "input"}, render::exitUsage, "needs an input file"},
        {{"a.wav", "b.wav", "-o", "x.wav"}, render::exitUsage, "more than one input"},
        {{"-o", "-"}, render::exitUsage, "-o - writes standard output, which has no extension"},
        {{"-o", "-", "--format", "wav-float", "--list-params"}, render::exitUsage, "fills with audio"},
        {{"-o", "x.wav", "--save-state", "-"}, render::exitUsage, "--save-state -: only INPUT and -o take -"},
        {{"-", "a.wav", "--output-dir", "out"}, render::exitUsage, "standard input (-) cannot be one of a batch"},
        {{"-o", "x.wav", "--sample-rate", "44100.5"}, render::exitUsage, "whole number of Hz from 1000 to 768000"},
        {{"-o", "x.wav", "--overwrite=yes"}, render::exitUsage, "takes no value"},
        {{"a.wav", "-o", "x.wav", "-j", "2"}, render::exitUsage, "-j applies to a batch"},
        {{"--output-dir", "out"}, render::exitUsage, "--output-dir needs input files"},
        {{"a.wav", "--output-dir", "out", "-o", "x.wav"}, render::exitUsage, "exclude each other"},
        {{"a.wav", "--output-dir", "out", "--save-state", "s"}, render::exitUsage, "work on one render"},
        {{"a.wav", "--output-dir", "out", "-j", "0"}, render::exitUsage, "-j must be"},
        {{"-o", "x.wav", "--load-state", "a", "--load-preset", "b"}, render::exitUsage, "exclude each other"},
        {{"-o", "x.wav", "--quiet=yes"}, render::exitUsage, "takes no value"},
        {{"-o", "x.wav", "--automate", "rate"}, render::exitAutomation, "NAME=TIME:VALUE"},
        {{"-o", "x.wav", "--automate", "rate=0:1,1"}, render::exitAutomation, "point 2"},
    };
    for (const Case& c : cases) {
        // Shown with a failure to identify the row; the row without arguments gives an empty
        // trace.
        std::string joined;
        for (const char* a : c.args) joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        Options o;
        std::string error;
        int code = 0;
        EXPECT_FALSE(parse(c.args, o, error, code));
        EXPECT_EQ(code, c.code);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The points are 0:0.2, 8:5 and 10:1, the last written +1e0 to show that a sign and an exponent
// are accepted.
TEST(Automation, ParsesPointsAndInterpolatesLinearly) {
    render::Automation a;
    std::string error;
    ASSERT_TRUE(render::parseAutomation("Rate=0:0.2,8:5,10:+1e0", a, error)) << error;
    EXPECT_EQ(a.name, "Rate");
    ASSERT_EQ(a.points.size(), 3u);
    EXPECT_EQ(a.valueAt(0.0), 0.2);
    // Halfway between 0.2 and 5, about 2.6. It is spelled as a formula because EXPECT_EQ compares
    // doubles exactly, and a literal could differ in the last bit.
    EXPECT_EQ(a.valueAt(4.0), 0.2 + (5 - 0.2) * 0.5);
    EXPECT_EQ(a.valueAt(8.0), 5.0);
    // Halfway through the falling segment from 5 to 1: 5 + (1 - 5) * 0.5 = 3.
    EXPECT_EQ(a.valueAt(9.0), 3.0);
    EXPECT_EQ(a.valueAt(100.0), 1.0);  // held after the last point

    // Reuses the same object on purpose: a parse replaces the earlier points. Had 0:0.2 stayed in
    // the list, the value at time 0 would be 0.2 and not 40.
    ASSERT_TRUE(render::parseAutomation("amount=2:40", a, error)) << error;
    EXPECT_EQ(a.valueAt(0.0), 40.0);  // held before the first point
}

TEST(Automation, RefusesMalformedText) {
    // Times must rise strictly, so both the repeated 1 and the step back from 2 to 1 are refused,
    // as is a time below zero. A trailing or doubled comma leaves an empty point, which is an
    // error and is not skipped.
    const char* bad[] = {"rate",      "=0:1",      "rate=",         "rate=0",       "rate=0:",
                         "rate=:1",   "rate=0:1,", "rate=0:1,,2:3", "rate=1:1,1:2", "rate=2:1,1:2",
                         "rate=-1:1", "rate=0:x",  "rate=0:inf",    "rate=0:1;2:3", "rate=0 : 1"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        render::Automation a;
        // A marker to show that a failed parse leaves the caller's name alone. In texts such as
        // "rate=0:x" the name is readable before the bad point is reached, so a parser that stored
        // it at once would fail here.
        a.name = "unchanged";
        std::string error;
        EXPECT_FALSE(render::parseAutomation(text, a, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(a.name, "unchanged");
    }
}

}  // namespace
