// The key script: what each statement sends and when, where a mistake is, its
// bounds, and how a script reaches a program through the host decorator.
#include "host/launch/key_script.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/launch/exit_status.h"
#include "host/launch/key_script_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {
namespace {

constexpr uint64_t kF = pc::RetraceTiming::kFrameNs;
// How long a press holds its key, and also the gap after it, so one press takes 2 * kHold. Being
// longer than a refresh, each half holds at least one refresh, and a program that reads the
// keyboard once a refresh sees both the make and the break.
constexpr uint64_t kHold = kF * 3 / 2;

// Uses EXPECT_TRUE because ASSERT_TRUE returns without a value and so cannot stand in a function
// that returns one. After a mistake the test is marked failed and goes on with whatever the script
// then holds.
KeyScript parsed(const std::string& text) {
    KeyScript script;
    KeyScriptError error;
    EXPECT_TRUE(parse_key_script(text, script, error)) << text << ": " << error.text();
    return script;
}

// The events a script plays, as "time: what", times in ns; "+N" after the
// time when the event lets N looks at the input pass first.
std::string played(const std::string& text, size_t at_most = 64) {
    const KeyScript script = parsed(text);
    KeyScriptPlayer player(script);
    std::string out;
    ScriptEvent e;
    // Stops at the script's end or after at_most events, so a statement with a large repeat cannot
    // fill the text without end.
    for (size_t n = 0; n < at_most && player.next(e); ++n) {
        char line[64];
        // The cast is for "%llu": uint64_t is unsigned long on some platforms and unsigned long
        // long on others.
        const auto t = static_cast<unsigned long long>(e.at_ns);
        std::string polls;
        if (e.polls) polls = '+' + std::to_string(e.polls);
        // The text is added after the switch whatever the kind, and line has no value before it,
        // so a new kind of event needs its own case here.
        switch (e.kind) {
            case ScriptEvent::Kind::Scancode:
                std::snprintf(line, sizeof line, "%llu%s %02X; ", t, polls.c_str(), e.a);
                break;
            case ScriptEvent::Kind::Keystroke:
                std::snprintf(line, sizeof line, "%llu%s '%d/%02X'; ", t, polls.c_str(), e.a, e.b);
                break;
            case ScriptEvent::Kind::Pointer:
                std::snprintf(line, sizeof line, "%llu%s (%d,%d)%d; ", t, polls.c_str(), e.x, e.y,
                              e.a);
                break;
            case ScriptEvent::Kind::Close:
                std::snprintf(line, sizeof line, "%llu%s close; ", t, polls.c_str());
                break;
            case ScriptEvent::Kind::Poke:
                std::snprintf(line, sizeof line, "%llu%s poke %04X:%04X=%u; ", t, polls.c_str(),
                              e.segment, e.offset, e.a);
                break;
            case ScriptEvent::Kind::Colour:
                std::snprintf(line, sizeof line, "%llu%s colour %u=%u,%u,%u; ", t, polls.c_str(),
                              e.a, e.rgb[0], e.rgb[1], e.rgb[2]);
                break;
            // From here to End the "+N" is not printed, so a hold put before a joystick, a check,
            // a shot or a recording would not show in the text. Sticks and buttons are numbered
            // from 0 in the event and from 1 in the script.
            case ScriptEvent::Kind::Joystick:
                std::snprintf(line, sizeof line, "%llu stick %d (%d,%d); ", t, e.a, e.x, e.y);
                break;
            case ScriptEvent::Kind::JoystickPlug:
                std::snprintf(line, sizeof line, "%llu stick %d %s; ", t, e.a, e.b ? "in" : "out");
                break;
            case ScriptEvent::Kind::JoystickButton:
                std::snprintf(line, sizeof line, "%llu button %d %s; ", t, e.a,
                              e.b ? "down" : "up");
                break;
            case ScriptEvent::Kind::Expect:
                std::snprintf(line, sizeof line, "%llu expect %u; ", t, e.check);
                break;
            case ScriptEvent::Kind::Shot:
                std::snprintf(line, sizeof line, "%llu shot %u; ", t, e.check);
                break;
            case ScriptEvent::Kind::RecordStart:
                std::snprintf(line, sizeof line, "%llu record %u; ", t, e.check);
                break;
            case ScriptEvent::Kind::RecordStop:
                std::snprintf(line, sizeof line, "%llu record stop; ", t);
                break;
            case ScriptEvent::Kind::End: std::snprintf(line, sizeof line, "%llu end; ", t); break;
            case ScriptEvent::Kind::InputEnds:
                std::snprintf(line, sizeof line, "%llu%s input ends; ", t, polls.c_str());
                break;
        }
        out += line;
    }
    return out;
}

std::string at(uint64_t ns) {
    return std::to_string(ns);
}

TEST(KeyScript, StatementsSendTheirEventsAtTheirTimes) {
    // h is when a first press lets its key go and p when a second press begins: with x2 the makes
    // come at 0 and p, the breaks at h and 3 * kHold.
    const std::string h = at(kHold), p = at(2 * kHold);
    // Waits add up: 500 ms, 2 s, 1.5 ms and 1 ns make 2,501,500,001 ns. Looks add up too while the
    // time stands still: "after 2 polls" and then "after 1 polls" hold close back for 3. The close
    // takes one refresh, so the "key b up" behind it comes at kF, where the count of looks starts
    // again from nothing.
    const struct {
        std::string script;
        // A key gives its make code, then the keystroke as character and scan code, then its break
        // code, which is the make code plus 80h: 1E becomes 9E. Keys such as Up send E0 before
        // both codes and have character 0.
        std::string events;
    } cases[] = {
        {"key a", "0 1E; 0 '97/1E'; " + h + " 9E; "},
        // A shifted character is typed with Left Shift around it.
        {"key +", "0 2A; 0 0D; 0 '43/0D'; " + h + " 8D; " + h + " AA; "},
        {"key Up x2", "0 E0; 0 48; 0 '0/48'; " + h + " E0; " + h + " C8; " + p + " E0; " + p +
                          " 48; " + p + " '0/48'; " + at(3 * kHold) + " E0; " + at(3 * kHold) +
                          " C8; "},
        {"wait 2; key esc",
         at(2 * kF) + " 01; " + at(2 * kF) + " '27/01'; " + at(2 * kF + kHold) + " 81; "},
        {"wait 500ms; wait 2s; wait 1.5ms; wait 0.000000001s; key F12",
         at(2'501'500'001) + " 58; " + at(2'501'500'001) + " '0/58'; " + at(2'501'500'001 + kHold) +
             " D8; "},
        // Held keys: no Shift added, no time taken; Shift has no keystroke.
        {"key Shift down; key A down; wait 1; key A up; key shift up",
         "0 2A; 0 1E; 0 '65/1E'; " + at(kF) + " 9E; " + at(kF) + " AA; "},
        {"key RCtrl down; key pgdn up", "0 E0; 0 1D; 0 E0; 0 D1; "},
        // The mouse keeps its place between statements; a click is timed as a press.
        {"mouse left down; mouse 10 20; mouse right down; mouse left up; click middle",
         "0 (160,100)1; 0 (10,20)1; 0 (10,20)3; 0 (10,20)2; 0 (10,20)6; " + h + " (10,20)2; "},
        {"mouse 319 199; click x2", "0 (319,199)0; 0 (319,199)1; " + h + " (319,199)0; " + p +
                                        " (319,199)1; " + at(3 * kHold) + " (319,199)0; "},
        {"scancode e0; scancode 1D; keystroke 01 1E; keystroke A",
         "0 E0; 0 1D; 0 '1/1E'; 0 '65/1E'; "},
        {"after 2 polls; key a down; after 1 polls; close; key b up",
         "0+2 1E; 0+2 '97/1E'; 0+3 close; " + at(kF) + " B0; "},
        // Joysticks: the first stick without a number; no time taken.
        {"joystick 0 255; joystick 2 128 7; button 1 down; wait 1; button 4 up",
         "0 stick 0 (0,255); 0 stick 1 (128,7); 0 button 0 down; " + at(kF) + " button 3 up; "},
        {"joystick unplugged; joystick 2 plugged", "0 stick 0 out; 0 stick 1 in; "},
        {"  # only a comment\n\n ; ;\nkey - x1 # one\r\nclose",
         "0 0C; 0 '45/0C'; " + h + " 8C; " + p + " close; "},
        // The inspector's edits take no time.
        {"poke a000:1234 = 7; wait 1; after 1 polls; colour 5 = 63 0 1; color 255 = 0 0 0",
         "0 poke A000:1234=7; " + at(kF) + "+1 colour 5=63,0,1; " + at(kF) +
             "+1 colour 255=0,0,0; "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(played(c.script), c.events) << c.script;
}

TEST(KeyScript, AMouseStatementGivesTheMachineAMouse) {
    const struct {
        const char* script;
        bool mouse;
    } cases[] = {{"key a", false},
                 {"mouse present", true},
                 {"click", true},
                 {"wait 1; mouse 1 2", true},
                 {"mouse right up", true}};
    for (const auto& c : cases) {
        const KeyScript script = parsed(c.script);
        EXPECT_EQ(script.mouse, c.mouse) << c.script;
        HeadlessHost host;  // no mouse of its own
        // The headless host reports no mouse here, so a true answer can come only from the
        // decorator, on the word of the script. "mouse right up" counts as well, though it leaves
        // no button pressed.
        EXPECT_EQ(KeyScriptHost(host, script).has_mouse(), c.mouse) << c.script;
    }
    // The statement tells the machine that there is a mouse and sends no event, so the pointer is
    // not moved.
    EXPECT_EQ(played("mouse present"), "");
}

TEST(KeyScript, ItsLengthIsTheTimeAfterItsLastStatement) {
    // Two presses take 4 * kHold, the wait 10 refreshes and the close one more; a key that is put
    // down and left there takes no time.
    EXPECT_EQ(parsed("key a x2; wait 10; close; key Shift down").duration_ns,
              4 * kHold + 10 * kF + kF);
    EXPECT_EQ(parsed("").duration_ns, 0u);
}

TEST(KeyScript, ACountIsPlayedAsItGoesNotExpandedFirst) {
    // A million presses make one step; playing the first few costs the same.
    const KeyScript script = parsed("key a x1000000; key b");
    // One step for each statement: the count stays inside its step and is not spread out into a
    // million of them.
    EXPECT_EQ(script.steps.size(), 2u);
    // Both statements count: a million presses of a and one of b, at 2 * kHold each.
    EXPECT_EQ(script.duration_ns, 1'000'001 * 2 * kHold);
    KeyScriptPlayer player(script);
    ScriptEvent e;
    // A press of a plain letter is three events, its make, keystroke and break, so 3000 calls end
    // on the break of press 1000, which began at 999 * 2 * kHold.
    for (int n = 0; n < 3 * 1000; ++n) ASSERT_TRUE(player.next(e));
    EXPECT_EQ(e.at_ns, 999 * 2 * kHold + kHold);  // the break of the 1000th press
}

TEST(KeyScript, MistakesNameTheirLineAndColumn) {
    // A single word of ten million letters, for the last row: the message must quote a short start
    // of it and not the whole.
    const std::string huge(10'000'000, 'Q');
    // Words are counted as well as read: in "key a b c d e f g h i j" the mistake is put at h, the
    // ninth word, and not at b, which is already one too many for a key.
    const struct {
        std::string script;
        int line, column;
        // A part of the message, not all of it. An empty one marks a script that must be accepted;
        // its line and column are then not looked at.
        const char* says;
    } cases[] = {
        {"wait", 1, 1, "'wait' needs a time"},
        {"poke", 1, 1, "'poke' needs SEGMENT:OFFSET in hex"},
        {"poke A000", 1, 6, "'poke' needs SEGMENT:OFFSET in hex"},
        {"poke A000:10000 = 1", 1, 6, "'poke' needs SEGMENT:OFFSET"},
        {"poke A000:1 = 256", 1, 13, "expected = V after the place, V from 0 to 255"},
        {"poke A000:1 7", 1, 13, "expected = V"},
        {"poke A000:1 = 7 8", 1, 17, "unexpected '8'"},
        {"colour 256 = 1 2 3", 1, 8, "'colour' needs a register from 0 to 255"},
        {"colour 5 = 1 2", 1, 10, "expected = R G B"},
        {"colour 5 = 1 64 3", 1, 14, "expected a channel from 0 to 63, found '64'"},
        {"key", 1, 1, "'key' needs a key name"},
        {"key Foo", 1, 5, "unknown key 'Foo'"},
        {"wait 70;\n  key + x0", 2, 9, "expected a repeat from x1 to x1000000, found 'x0'"},
        {"key a x1000001", 1, 7, "expected a repeat from x1 to x1000000"},
        {"key a x100000000", 1, 7, "expected a repeat"},
        {"wait 70;  key + 20", 1, 17, "expected a repeat"},
        {"wait 10 frames", 1, 9, "unexpected 'frames'"},
        {"key Esc x3 4", 1, 12, "unexpected '4'"},
        {"key Esc sideways", 1, 9, "expected a repeat"},
        {"jump 3", 1, 1,
         "expected key, wait, close, mouse, click, joystick, button, scancode, keystroke, after, "
         "expect, shot, record, input, calendar, poke, colour or end"},
        {"joystick", 1, 1, "'joystick' needs a position"},
        {"joystick 10", 1, 1, "'joystick' needs a position"},
        {"joystick 256 0", 1, 10, "expected x from 0 to 255, found '256'"},
        {"joystick 0 -1", 1, 12, "expected y from 0 to 255"},
        {"joystick 3 1 1", 1, 10, "expected the stick, 1 or 2, found '3'"},
        {"joystick 1 1 1 1", 1, 14, "unexpected '1'"},
        {"joystick 3 plugged", 1, 10, "expected the stick, 1 or 2"},
        {"button", 1, 1, "expected a joystick button from 1 to 4"},
        {"button 5 down", 1, 8, "expected a joystick button from 1 to 4, found '5'"},
        {"button 1", 1, 8, "expected down or up"},
        {"button 1 pressed", 1, 10, "expected down or up"},
        {"button 2 up now", 1, 13, "unexpected 'now'"},
        {"expect text 25 \"a\"", 1, 13, "a row of the text screen from 0 to 24, found '25'"},
        {"expect text 3 abc", 1, 15, "expected the row's text in quotes, found 'abc'"},
        {"expect text 3", 1, 13, "the row's text in quotes"},
        {"expect text 3 \"a\" \"b\"", 1, 19, "nothing more was expected"},
        {"expect text 3 \"not closed; key a", 1, 15, "a quoted text is not closed on its line"},
        {"expect text 3 \"to the line's end\n\"", 1, 15, "not closed on its line"},
        {"key \"a b\"", 1, 5, "unknown key '\"a b\"'"},
        {"end now", 1, 5, "unexpected 'now'"},
        {"input", 1, 1, "expected input ends"},
        {"input stops", 1, 7, "expected input ends"},
        {"input ends after 0 looks", 1, 12, "expected input ends after N looks"},
        {"input ends after 2 polls", 1, 12, "expected input ends after N looks"},
        {"input ends now", 1, 12, "expected input ends after N looks"},
        {"input ends after 2 looks again", 1, 26, "unexpected 'again'"},
        {"calendar", 1, 1, "'calendar' needs the seconds since 1970"},
        {"calendar -5", 1, 10, "'calendar' needs"},
        {"calendar 0123", 1, 10, "'calendar' needs"},
        {"calendar 1234567890123", 1, 10, "'calendar' needs"},
        {"calendar 99999999999999999999999", 1, 10, "'calendar' needs"},
        {"calendar 12 34", 1, 13, "unexpected '34'"},
        {"shot", 1, 1, "'shot' needs a file name"},
        {"shot a b", 1, 8, "unexpected 'b'"},
        {"record", 1, 1, "expected record start FILE or record stop"},
        {"record start", 1, 8, "expected record start FILE"},
        {"record begin x.gif", 1, 8, "expected record start FILE"},
        {"record stop now", 1, 13, "unexpected 'now'"},
        {"record start a.gif b", 1, 20, "unexpected 'b'"},
        {"expect", 1, 1, "'expect' needs frame HEX"},
        {"expect sound 3", 1, 8, "expected frame, pixel, colour, port or text, found 'sound'"},
        {"expect frame 12ab", 1, 14, "64 hex digits, found '12ab'"},
        {"expect frame " + std::string(63, 'a') + "g", 1, 14, "64 hex digits"},
        {"expect frame", 1, 8, "64 hex digits"},
        {"expect frame " + std::string(64, 'F') + " now", 1, 79,
         "nothing more was expected, found 'now'"},
        {"expect pixel 320 0 = 1", 1, 14, "a column from 0 to 319, found '320'"},
        {"expect pixel 0 200 = 1", 1, 16, "a row from 0 to 199"},
        {"expect pixel 5 5 == 1", 1, 18, "expected =, found '=='"},
        {"expect pixel 5 5 = 256", 1, 20, "a palette index from 0 to 255"},
        {"expect pixel 5 5 =", 1, 18, "a palette index"},
        {"expect pixel -1 5 = 1", 1, 14, "a column"},
        {"expect colour 256 = 0 0 0", 1, 15, "a colour register from 0 to 255"},
        {"expect colour 7 = 0 64 0", 1, 21, "each from 0 to 63, found '64'"},
        {"expect colour 7 = 0 1", 1, 21, "red, green and blue"},
        {"expect colour 7 0 1 2", 1, 17, "expected =, found '0'"},
        {"expect port 3C9", 1, 13, "expected written"},
        {"expect port 3C9 read", 1, 17, "expected written, found 'read'"},
        {"expect port 10000 written", 1, 13, "a port in hex, up to FFFF"},
        {"expect port 3G9 written", 1, 13, "a port in hex"},
        {"wait 5min", 1, 6, "a wait is a number"},
        {"wait 0", 1, 6, "a wait is a number"},
        {"wait 0ms", 1, 6, "a wait is a number"},
        {"wait -3", 1, 6, "a wait is a number"},
        {"wait 1.5", 1, 6, "a wait is a number"},  // refreshes are whole
        {"wait 1.0000001ms", 1, 6, "a wait is a number"},
        {"wait 86401s", 1, 6, "from 1 ns to a day"},
        {"wait 99999999999999999999", 1, 6, "a wait is a number"},
        {"wait 86400s\n" + std::string("wait 86400s\n") + "wait 1", 1, 1, ""},  // fine so far
        {"key a\n\n# note\n   wait 1;key ;", 4, 11, "'key' needs a key name"},
        {"close now", 1, 7, "unexpected 'now'"},
        {"key é", 1, 5, "unknown key"},
        {"mouse 320 10", 1, 7, "a column from 0 to 319"},
        {"mouse 10 200", 1, 10, "a row from 0 to 199"},
        {"mouse 010 5", 1, 7, "a column"},
        {"mouse left sideways", 1, 12, "expected down or up"},
        {"mouse", 1, 1, "'mouse' needs a point"},
        {"click left x0", 1, 12, "expected a repeat"},
        {"scancode 100", 1, 10, "'scancode' needs a byte in hex"},
        {"keystroke 1E", 1, 11, "'keystroke' needs"},
        {"after 0 polls", 1, 7, "expected after N polls"},
        {"key a b c d e f g h i j", 1, 19, "unexpected 'h'"},
        // A bad token is quoted short.
        {"key " + huge, 1, 5, "unknown key 'QQQQQQQQQQQQQQQQQQQQ...'"},
    };
    for (const auto& c : cases) {
        KeyScript script;
        KeyScriptError error;
        // Cut to 40 characters so that a failure of the ten-million-letter row does not flood the
        // test's output.
        const std::string shown = c.script.substr(0, 40);
        if (*c.says == 0) {
            EXPECT_TRUE(parse_key_script(c.script, script, error)) << shown;
            continue;
        }
        EXPECT_FALSE(parse_key_script(c.script, script, error)) << shown;
        EXPECT_EQ(error.line, c.line) << shown;
        EXPECT_EQ(error.column, c.column) << shown;
        EXPECT_NE(error.message.find(c.says), std::string::npos) << shown << ": " << error.message;
        // Holds for every refused row, the ten-million-letter word included, so a message stays
        // fit to print as one short note.
        EXPECT_LT(error.message.size(), 200u) << shown;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the line and column.
        EXPECT_EQ(error.text().rfind("line " + std::to_string(c.line) + ", column " +
                                         std::to_string(c.column) + ": ",
                                     0),
                  0u);
    }
}

TEST(KeyScript, ExpectationsAreReadAsWrittenAndTakeNoTime) {
    // 4 + 56 + 4 = 64 hex digits, the last ones in mixed case. They are read in either case and
    // given back in small letters.
    const std::string digest = "00ff" + std::string(56, '1') + "ABcd";
    const struct {
        std::string statement;
        std::string reads_as;  // Expectation::text()
    } cases[] = {
        {"expect frame " + digest, "frame 00ff" + std::string(56, '1') + "abcd"},
        {"expect pixel 319 199 = 255", "pixel 319 199 = 255"},
        {"expect pixel 0 0 = 0", "pixel 0 0 = 0"},
        {"expect colour 15 = 63 0 42", "colour 15 = 63 0 42"},
        {"expect color 15 = 63 0 42", "colour 15 = 63 0 42"},
        {"expect port 3c9 written", "port 3C9 written"},
        {"expect port FFFF written", "port FFFF written"},
        {"expect text 0 \"Zephalux; # not a comment\"", "text 0 \"Zephalux; # not a comment\""},
        {"expect text 24 \"\"", "text 24 \"\""},
        {"expect text 3 \"a \\\"quote\\\" and \\\\\"", "text 3 \"a \\\"quote\\\" and \\\\\""},
        {"expect text 1 \"\u2591 shade\"", "text 1 \"\u2591 shade\""},
    };
    for (const auto& c : cases) {
        const KeyScript script = parsed("wait 3\n\n" + c.statement + "\nwait 2");
        // An assertion rather than an expectation, because the lines below read element 0.
        ASSERT_EQ(script.expectations.size(), 1u) << c.statement;
        EXPECT_EQ(script.expectations[0].text(), c.reads_as);
        EXPECT_EQ(script.expectations[0].line, 3) << c.statement;
        EXPECT_EQ(script.duration_ns, 5 * kF) << c.statement;
    }
    // In the played events, each at its time, by its index.
    EXPECT_EQ(played("expect pixel 0 0 = 1; wait 1; expect pixel 0 0 = 2; key a"),
              "0 expect 0; " + at(kF) + " expect 1; " + at(kF) + " 1E; " + at(kF) + " '97/1E'; " +
                  at(kF + kHold) + " 9E; ");
}

TEST(KeyScript, TheInputsEndAndTheCalendarAreReadAsWritten) {
    // A count of looks is added to the time the script has reached: the second statement is due at
    // the same refresh as the first, and then waits for 3 looks more.
    EXPECT_EQ(played("wait 1; input ends; input ends after 3 looks"),
              at(kF) + " input ends; " + at(kF) + "+3 input ends; ");
    // The calendar is an optional, and an empty one does not equal 0. So this also shows that
    // "calendar 0" counts as given, unlike a script without the statement.
    EXPECT_EQ(parsed("calendar 0").calendar, 0);
    EXPECT_EQ(parsed("wait 1\ncalendar 999999999999").calendar, 999'999'999'999);
    EXPECT_FALSE(parsed("wait 1").calendar.has_value());
    EXPECT_EQ(parsed("calendar 1798761600; wait 2").duration_ns, 2 * kF) << "takes no time";
}

TEST(KeyScript, AScriptLongerThanTheLimitIsRefusedWhereItPassesIt) {
    // 10^7 s at most: 115 waits of a day pass it at the 116th.
    std::string text;
    // 115 days are 9,936,000 s and the 116th makes 10,022,400 s. Each wait has its own line, so
    // the line in the error tells which one passed the limit.
    for (int n = 0; n < 116; ++n) text += "wait 86400s\n";
    KeyScript script;
    KeyScriptError error;
    ASSERT_FALSE(parse_key_script(text, script, error));
    EXPECT_EQ(error.line, 116);
    EXPECT_NE(error.message.find("more than 10000000 s"), std::string::npos) << error.message;
}

TEST(KeyScriptFile, IsReadWithALimitAndAFolderIsRefused) {
    // The process number is in the name so that two runs of the tests at once do not share a
    // folder.
    const std::string folder = testing::TempDir() + "key_script_file_" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0700);
    std::string text, why;
    EXPECT_FALSE(read_key_script_file(folder, text, why));
    EXPECT_NE(why.find("is a folder"), std::string::npos) << why;

    const std::string small = folder + "/small.keys";
    // The stream is a temporary: it is destroyed at the end of this statement, which writes the
    // text out and closes the file before it is read back.
    std::ofstream(small) << "key a\n";
    ASSERT_TRUE(read_key_script_file(small, text, why)) << why;
    EXPECT_EQ(text, "key a\n");

    const std::string big = folder + "/big.keys";
    // One byte more than the limit, the smallest file that must be refused. It is all one comment,
    // so its size is what is wrong with it.
    std::ofstream(big) << std::string(kMaxKeyScriptBytes + 1, '#');
    EXPECT_FALSE(read_key_script_file(big, text, why));
    EXPECT_NE(why.find("holds more than 16777216 bytes"), std::string::npos) << why;

    // A device is read only up to the limit.
    EXPECT_FALSE(read_key_script_file("/dev/zero", text, why));
    EXPECT_NE(why.find("holds more than"), std::string::npos) << why;
    // /dev/zero has no end, so the reading itself must stop at the limit. Twice the limit leaves
    // room for a string that doubles its storage as it grows.
    EXPECT_LE(text.capacity(), 2 * kMaxKeyScriptBytes);

    // A FIFO is read as it comes; while nothing arrives, the wait is said.
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing waits until a reader has it open, so the writer needs its own
    // thread: on this one it would wait for a read that comes later.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // after the wait is said
        std::ofstream(fifo) << "key b\n";
    });
    std::string said;
    // An expectation, not an assertion: an assertion that failed would return past the join, and
    // destroying a std::thread that is still joinable ends the whole test program. The callback
    // keeps the last notice given.
    EXPECT_TRUE(read_key_script_file(fifo, text, why, [&](const std::string& n) { said = n; }))
        << why;
    writer.join();
    EXPECT_EQ(text, "key b\n");
    EXPECT_NE(said.find(fifo), std::string::npos) << said;

    EXPECT_FALSE(read_key_script_file(folder + "/missing", text, why));
    EXPECT_NE(why.find("cannot read the key script"), std::string::npos) << why;
    std::filesystem::remove_all(folder);
}

// A program on the headless machine given a script through the decorator.
class KeyScriptRun : public ::testing::Test {
protected:
    // Builds the layers from the bottom up: the parsed script, the decorator over the headless
    // host, then the machine on the decorator. A test calls it once, before any dos:: call, since
    // those need a machine.
    void play(const std::string& text) {
        script = parsed(text);
        // The host has a mouse of its own here, so the machine has one whether or not the script
        // names it.
        host.set_mouse(true);
        scripted = std::make_unique<KeyScriptHost>(host, script);
        // One hour, 3.6 * 10^12 ns. The ull makes the product 64 bits wide; as plain ints it would
        // overflow.
        machine = std::make_unique<pc::Machine>(
            *scripted, pc::MachineOptions{.deadline_ns = 3600ull * 1'000'000'000});
    }
    // Ends the machine while the decorator and the host under it still stand.
    void TearDown() override { machine.reset(); }

    // Declared in the order they are built on each other. Members are destroyed in reverse, so the
    // machine goes before the decorator, and the decorator before the script and the host.
    HeadlessHost host;
    KeyScript script;
    std::unique_ptr<KeyScriptHost> scripted;
    std::unique_ptr<pc::Machine> machine;
};

TEST_F(KeyScriptRun, KeystrokesArriveAtTheirMachineTimesAndInputEndsWithTheScript) {
    play("key a x2; wait 10; key Esc; wait 5");
    std::vector<std::pair<int, uint64_t>> got;
    // Once the input has ended getch() gives a negative number, which ends the loop. The time is
    // taken right after a key arrives, so it is the time that key was delivered.
    for (int key = dos::getch(); key >= 0; key = dos::getch())
        got.emplace_back(key, host.virtual_clock().now_ns());
    const uint64_t press = 2 * kHold;
    // Asserted because the next lines index got. Esc is due after two presses and the wait, at 2 *
    // press + 10 * kF; its own press and the last wait of 5 bring the end to 3 * press + 15 * kF.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(97, uint64_t{0}));
    EXPECT_EQ(got[1], std::make_pair(97, press));
    EXPECT_EQ(got[2], std::make_pair(27, 2 * press + 10 * kF));
    // The key wait after the last key ends once the script's last wait is over.
    EXPECT_EQ(host.virtual_clock().now_ns(), 3 * press + 15 * kF);
}

TEST_F(KeyScriptRun, APortReadOnceARefreshSeesEveryMakeAndBreak) {
    // Three presses last 9 refreshes and begin 3 ms in, so the 12 samples below reach past the
    // last break. The wait also keeps the first make off the start of a refresh.
    play("wait 3ms; key a x2; key Up");
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    // The codes are put down in decimal: 30 is 1Eh, the make of a, and 158 is its break, 30 + 128.
    // Up gives 72 and 200 in the same way.
    std::string seen;
    uint8_t last = 0;
    for (int frame = 0; frame < 12; ++frame) {
        (void)dos::kbhit();  // a frame loop: one sample a refresh
        const uint8_t v = dos::inp(0x60);
        // A code stays in the port for a refresh and a half, so one or two samples fall on it.
        // Noting the changes alone gives one entry for each make and break.
        if (v != last) {
            if (!seen.empty()) seen += ' ';
            seen += std::to_string(v);
        }
        last = v;
    }
    // a down, a up, a down, a up, Up down (after E0h), Up up.
    EXPECT_EQ(seen, "30 158 30 158 72 200");
}

TEST_F(KeyScriptRun, AfterPollsHoldsInputBackForThatManyLooksAtTheSameTime) {
    play("after 2 polls; keystroke x");
    EXPECT_FALSE(dos::kbhit());  // the first look
    EXPECT_FALSE(dos::kbhit());  // the second
    EXPECT_TRUE(dos::kbhit());   // the third, at the same machine time
    // The three looks took no machine time, so it was their number and not the clock that let the
    // keystroke through.
    EXPECT_EQ(host.virtual_clock().now_ns(), 0u);
}

TEST_F(KeyScriptRun, EditsReachTheMachineAtTheirTimeAsTheInspectorMadeThem) {
    // Places are in hex and values in decimal: 0010 is offset 16 of the frame. The block taken
    // below has 100 bytes, offsets 0 to 63h, so 0064 is the first one past it.
    play("wait 2; poke A000:0010 = 7; colour 5 = 63 0 1; poke 1000:0064 = 9; wait 1");
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    const pc::far_ptr<uint8_t> block = dos::farmalloc(100);  // 1000:0000, 100 bytes
    // The script names segment 1000 outright, so its second poke tests what it should only if the
    // block really landed there.
    ASSERT_EQ(block.segment(), 0x1000);
    (void)dos::kbhit();  // a look at the input before their time
    // The edits are due after two refreshes, so a look at time 0 must not bring them in early.
    EXPECT_EQ(dos::video_frame()[0x10], 0);
    // 15 ms is a little more than a refresh, so twice that passes the second one, where the edits
    // are due. The next look at the input then carries them out.
    dos::delay(2 * 15);  // past it
    (void)dos::kbhit();
    EXPECT_EQ(dos::video_frame()[0x10], 7);
    const pc::DacColor c = machine->dac().entry(5);
    EXPECT_EQ((std::array<int, 3>{c.r, c.g, c.b}), (std::array<int, 3>{63, 0, 1}));
    // Past the block's 100 bytes its segment belongs to no one: the poke of
    // 1000:0064 is left undone (the sanitizer build would report the write).
}

TEST_F(KeyScriptRun, AJoystickReachesPort201hAndInterrupt15hAtItsTimes) {
    // A program that reads the sticks once a refresh, as a game does: the
    // buttons through the port and AH=84h DX=0, the positions through DX=1
    // and by timing the port's one-shots (its reads count 1 us each).
    play(
        "joystick 0 255; button 1 down; wait 1; joystick 128 128; button 1 up; "
        "button 4 down; wait 1; joystick 2 unplugged");
    struct Seen {
        uint8_t port_buttons, bios_buttons;
        uint16_t ax, bx, cx, dx;
        uint32_t reads_x, reads_y;  // until the first stick's axes time out
    };
    std::vector<Seen> seen;
    for (int frame = 0; frame < 3; ++frame) {
        dos::kbhit();  // input is taken
        Seen s{};
        // The high four bits are the buttons, two for each stick; the low four are the axes'
        // timers, which are masked away here.
        s.port_buttons = dos::inp(0x201) & 0xF0;
        dos::REGS r{};
        r.ax = 0x8400;
        r.dx = 0;
        dos::int86(0x15, r);
        s.bios_buttons = r.ax & 0xF0;
        // The interrupt answers in the registers, AX included, so they are cleared and AX is set
        // again before the second call.
        r = {};
        r.ax = 0x8400;
        r.dx = 1;
        dos::int86(0x15, r);
        s.ax = r.ax, s.bx = r.bx, s.cx = r.cx, s.dx = r.dx;
        // A write to the port, whatever its value, starts the one-shots. An axis's bit then reads
        // 1 for a time that grows with the position, so the count must begin right after this.
        dos::outp(0x201, 0);
        // Bits 0 and 1 are the first stick's x and y; the loop goes on until both have run out.
        // The limit of 10,000 counts ends it if one of them should stay set.
        for (uint8_t v = dos::inp(0x201); (v & 3) != 0 && s.reads_x + s.reads_y < 10'000;
             v = dos::inp(0x201)) {
            // Each axis counts the reads in which its own bit is still set, so a short x stops
            // counting while a long y goes on.
            s.reads_x += v & 1;
            s.reads_y += (v >> 1) & 1;
        }
        seen.push_back(s);
        // Waits for a set refresh and not for a length of time, so pass k reads the sticks at
        // refresh k however long its count took. That keeps the passes in step with the script's
        // waits.
        machine->clock().wait_until(uint64_t(frame + 1) * kF);
    }
    ASSERT_EQ(seen.size(), 3u);
    // Refresh 0: stick 1 at (0, 255) with its first button held; stick 2 is
    // plugged (the script names it) and centred.
    EXPECT_EQ(seen[0].port_buttons, 0xE0);  // a pressed button reads 0
    // E0h is 1110 in the high four bits: bit 4, button 1, is low because it is held. At refresh 1
    // button 4 is held instead, which makes bit 7 low and gives 70h.
    EXPECT_EQ(seen[0].bios_buttons, 0xE0);
    EXPECT_EQ(std::vector<uint16_t>({seen[0].ax, seen[0].bx, seen[0].cx, seen[0].dx}),
              std::vector<uint16_t>({0, 255, 128, 128}));
    EXPECT_LT(seen[0].reads_x, 40u);    // 24 us at the near end
    EXPECT_GT(seen[0].reads_y, 1000u);  // about 1.1 ms at the far end
    // Refresh 1: centred, button 1 up, button 4 (the second stick's second) down.
    EXPECT_EQ(seen[1].port_buttons, 0x70);
    // Position 128 is halfway between the ends, so its time is about halfway between 24 us and 1.1
    // ms, near 560 us. At 1 us a read that falls between the two bounds below.
    EXPECT_EQ(seen[1].ax, 128);
    EXPECT_GT(seen[1].reads_x, 500u);
    EXPECT_LT(seen[1].reads_x, 650u);
    // Refresh 2: the second stick pulled out reads 0 through the BIOS.
    EXPECT_EQ(std::vector<uint16_t>({seen[2].cx, seen[2].dx}), std::vector<uint16_t>({0, 0}));
}

TEST_F(KeyScriptRun, TheMouseReachesTheDriverAtItsTimes) {
    play("mouse 100 50; wait 1; mouse left down; wait 1; mouse left up");
    dos::REGS regs{};
    // Function 0 of interrupt 33h resets the driver; function 3, in poll below, gives the buttons
    // in BX, the column in CX and the row in DX.
    regs.ax = 0;
    dos::int86(0x33, regs);
    const auto poll = [&] {
        dos::REGS r{};
        r.ax = 3;
        dos::int86(0x33, r);
        return std::to_string(r.cx) + "," + std::to_string(r.dx) + ":" + std::to_string(r.bx);
    };
    std::vector<std::string> seen;
    // Without this look the pointer's first place, due at time 0, might not have reached the
    // driver when the first poll asks for it.
    dos::kbhit();  // input is taken at time 0
    for (int frame = 0; frame < 3; ++frame) {
        seen.push_back(poll());
        // A read of the keyboard port waits for the next refresh, so poll k is made at refresh k:
        // the button is up at 0, pressed at 1 and let go at 2.
        dos::inp(0x60);  // on to the next refresh
    }
    EXPECT_EQ(seen[0], "200,50:0");  // the driver counts 640 columns
    EXPECT_EQ(seen[1], "200,50:1");
    EXPECT_EQ(seen[2], "200,50:0");
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// A program that sets pixel (0, 0) to k and presents it at refresh k, for
// k = 1 .. 10, and writes colour register 5 at refresh 4 only.
void count_frames(pc::Machine& machine) {
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    for (uint8_t k = 1; k <= 10; ++k) {
        // Waits for a time counted from the start, not from the last frame, so whatever a pass
        // costs does not push later frames back.
        machine.clock().wait_until(k * kF);
        // Written before present(), so that the frame shown at refresh k holds k. The checks rely
        // on it: a pixel's value tells which frame was looked at.
        dos::video_frame()[0] = k;
        if (k == 4) {
            // Port 3C8h picks the register and three bytes to 3C9h set its red, green and blue. So
            // one write of 3C8h and three of 3C9h happen at refresh 4, which the port checks count
            // on.
            dos::outp(0x3C8, 5);
            for (int i = 0; i < 3; ++i) dos::outp(0x3C9, 20);
        }
        machine.present();
        machine.pump();
    }
}

// What a run of count_frames() makes of `text`: the expectations not met,
// and the status it was stopped with (-1: not stopped).
struct Checked {
    uint32_t failed = 0;
    // A status of 0 is a real one, given by the script's end statement, so "not stopped" needs a
    // number of its own.
    int stopped = -1;
    // What finish() returned: false when an expectation was not met under --check, true without
    // --check even if some failed.
    bool finished_well = true;
    std::string notes;
};

Checked check_counting(const std::string& text, bool stop_at_failure) {
    KeyScript script;
    KeyScriptError error;
    EXPECT_TRUE(parse_key_script(text, script, error)) << error.text();
    // The script is text and has no file of its own, but the state of a failed check is written
    // beside its source, so it is given a name in the tests' folder.
    script.source = testing::TempDir() + "counting_" + std::to_string(::getpid()) + ".keys";
    HeadlessHost host;
    // The option in braces is what --check sets: stop the machine at the first expectation that is
    // not met.
    KeyScriptHost scripted(host, script, {stop_at_failure});
    Checked out;
    {
        pc::Machine machine(scripted);
        testing::internal::CaptureStderr();
        // A stop is caught here, inside the machine's scope, so that finish() below still runs for
        // a script that ended the program early.
        try {
            count_frames(machine);
        } catch (const pc::MachineStopped& stop) {
            out.stopped = stop.status();
        }
        // Comes before the captured text is taken, because finish() tests what is still due and
        // its notes belong to the run's.
        out.finished_well = scripted.finish();
        out.notes = testing::internal::GetCapturedStderr();
    }
    // Read after finish(), which adds the expectations whose time the program did not reach.
    out.failed = scripted.expectations_failed();
    std::filesystem::remove_all(script.source + ".line-1");
    return out;
}

TEST(KeyScriptChecks, EachIsTestedAgainstTheLastFramePresentedByItsTime) {
    // In the port rows a check uses up the writes it has seen. Checked at 4 and again at 6, port
    // 3C9 fails once, since nothing was written in between; two checks of 3C8 at refresh 5 fail
    // once for the same reason. Ports are counted apart, so 3C9 and then 3C8 at refresh 4 are both
    // met.
    const struct {
        std::string script;
        uint32_t failed;  // without --check
    } cases[] = {
        {"wait 3; expect pixel 0 0 = 3", 0},    // presented at refresh 3 exactly
        {"wait 3ms; expect pixel 0 0 = 0", 1},  // nothing presented yet
        {"wait 3; wait 1ms; expect pixel 0 0 = 3", 0},
        {"wait 3; expect pixel 0 0 = 4", 1},
        {"wait 4; expect colour 5 = 20 20 20; wait 1; expect colour 5 = 20 20 20", 0},
        {"wait 3; expect colour 5 = 20 20 20", 1},
        // Written at refresh 4 only: each check counts the writes after the
        // previous one of its port, up to its own time.
        {"wait 3; expect port 3C9 written", 1},
        {"wait 4; expect port 3C9 written", 0},
        {"wait 3; expect port 3C9 written; wait 1; expect port 3C9 written", 1},
        {"wait 4; expect port 3C9 written; wait 2; expect port 3C9 written", 1},
        {"wait 4; expect port 3C9 written; expect port 3C8 written", 0},
        {"wait 5; expect port 3C8 written; expect port 3C8 written", 1},
        {"wait 10; expect pixel 0 0 = 10", 0},  // due at the end: tested by finish()
        {"wait 11; expect pixel 0 0 = 10; expect pixel 0 0 = 10", 2},  // never reached
        {"wait 2; expect pixel 1 0 = 0; expect pixel 0 1 = 0; expect pixel 0 0 = 1", 1},
    };
    for (const auto& c : cases) {
        const Checked run = check_counting(c.script, false);
        EXPECT_EQ(run.failed, c.failed) << c.script << "\n" << run.notes;
        // Without --check a failed expectation is noted and counted and the program goes on, so it
        // is neither stopped nor finished badly, whatever the row's count is.
        EXPECT_EQ(run.stopped, -1) << c.script;
        EXPECT_TRUE(run.finished_well) << c.script;
    }
}

// A program that writes two lines of text and presents the text screen at
// refresh 1, a third line at refresh 3, then sets mode 13h at refresh 5.
void write_text(pc::Machine& machine) {
    dos::puts("first line");
    // B0h is the light shade in the PC's character set. The test expects it as U+2591, so the row
    // is compared as Unicode text and not as the bytes written.
    dos::puts("  second \xB0");
    machine.clock().wait_until(kF);
    machine.present();
    machine.pump();
    machine.clock().wait_until(3 * kF);
    // Put on the screen at refresh 3, so a check of row 2 at refresh 2 must find it empty and one
    // at refresh 4 must find "third".
    dos::puts("third");
    machine.present();
    machine.pump();
    machine.clock().wait_until(5 * kF);
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    machine.present();
    machine.pump();
    // Nothing new is shown at refresh 6. It moves the machine on to where the last check and the
    // last shot are due, with mode 13h on the screen since refresh 5.
    machine.clock().wait_until(6 * kF);
    machine.pump();
}

TEST(KeyScriptChecks, ExpectTextReadsTheRowsOfTheTextScreenShownByItsTime) {
    // The expected text must be how the row begins: "first" is met by "first line", but "irst" is
    // not, nor is a text longer than the row. The spaces at the front of a row count, as row 1
    // shows.
    const struct {
        std::string script;
        std::string says;  // the one note of a check not met; empty: met
    } cases[] = {
        {"wait 2; expect text 0 \"first\"", ""},
        {"wait 2; expect text 0 \"first line\"", ""},
        {"wait 2; expect text 1 \"  second \u2591\"", ""},
        {"wait 2; expect text 2 \"\"", ""},
        {"wait 2; expect text 0 \"first line and more\"",
         "expected text 0 \"first line and more\", saw text 0 \"first line\""},
        {"wait 2; expect text 0 \"irst\"", "saw text 0 \"first line\""},
        {"wait 2; expect text 2 \"third\"", "saw text 2 \"\""},
        {"wait 4; expect text 2 \"third\"", ""},
        {"wait 1ms; expect text 0 \"first\"", "saw no frame presented yet"},
        {"wait 6; expect text 0 \"first\"", "saw mode 13h"},
    };
    for (const auto& c : cases) {
        KeyScript script;
        KeyScriptError error;
        ASSERT_TRUE(parse_key_script(c.script, script, error)) << error.text();
        HeadlessHost host;
        KeyScriptHost scripted(host, script);
        testing::internal::CaptureStderr();
        {
            pc::Machine machine(scripted);
            write_text(machine);
            // Called while the machine still stands, for the checks that are still waiting when
            // the program ends.
            scripted.finish();
        }
        const std::string notes = testing::internal::GetCapturedStderr();
        // Every script here holds exactly one expectation, so the count is 0 when it is met and 1
        // when it is not.
        EXPECT_EQ(scripted.expectations_failed(), c.says.empty() ? 0u : 1u) << c.script << "\n"
                                                                            << notes;
        if (!c.says.empty()) {
            EXPECT_NE(notes.find(c.says), std::string::npos) << notes;
        }
    }
}

TEST(KeyScriptChecks, AShotInTextModeIsTheTextScreen) {
    const std::string folder = testing::TempDir() + "text-shots-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    KeyScript script;
    KeyScriptError error;
    // The first shot is due at refresh 2, with text on the screen, and the second at refresh 6,
    // one refresh after the program set mode 13h.
    ASSERT_TRUE(parse_key_script(
        "wait 2; shot " + folder + "/text.png; wait 4; shot " + folder + "/frame.png", script,
        error))
        << error.text();
    HeadlessHost host;
    KeyScriptHost scripted(host, script);
    {
        pc::Machine machine(scripted);
        write_text(machine);
        scripted.finish();
    }
    EXPECT_TRUE(scripted.files_whole());
    // A PNG's sides, from its header.
    const auto sides = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Filled with zeros, so a missing or short file gives sides of 0 by 0 and fails the
        // comparison, with no read past the end of the vector.
        std::vector<unsigned char> head(24);
        in.read(reinterpret_cast<char*>(head.data()), 24);
        // PNG numbers have their highest byte first. After the 8-byte signature and the first
        // chunk's length and type, 4 bytes each, the width stands at offset 16 and the height at
        // 20.
        const auto word = [&](size_t at) {
            return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
        };
        return std::make_pair(word(16), word(20));
    };
    // 80 columns of 9 pixels and 25 rows of 16.
    EXPECT_EQ(sides(folder + "/text.png"), std::make_pair(720, 400));
    EXPECT_EQ(sides(folder + "/frame.png"), std::make_pair(320, 200));
    std::filesystem::remove_all(folder);
}

TEST(KeyScriptChecks, EndStopsTheRunAtItsTimeWithStatus0) {
    // The end gives status 0, not the -1 of a program that ran to its own end. The check was due
    // at refresh 5, one after the stop, so it counts as failed.
    const Checked run = check_counting("wait 4; end; wait 1; expect pixel 0 0 = 9", false);
    EXPECT_EQ(run.stopped, 0);
    EXPECT_EQ(run.failed, 1u) << "what came after the end was never reached";
    // At its time itself, as a limit: the frame of refresh 4 is never shown,
    // and what is due by then is tested first.
    const Checked at_time = check_counting("wait 4; expect pixel 0 0 = 3; end", false);
    EXPECT_EQ(at_time.stopped, 0);
    EXPECT_EQ(at_time.failed, 0u) << at_time.notes;
}

TEST(KeyScriptChecks, UnderCheckTheFirstNotMetEndsTheRunAndLeavesTheState) {
    // At refresh 3 the pixel is 3, not 9, so the run stops there: one failure is counted and the
    // check due at refresh 5 leaves no note.
    const Checked run =
        check_counting("wait 3; expect pixel 0 0 = 9; wait 2; expect pixel 0 0 = 8", true);
    EXPECT_EQ(run.stopped, kExitCheckFailed);
    EXPECT_EQ(run.failed, 1u);
    EXPECT_FALSE(run.finished_well);
    EXPECT_NE(run.notes.find("key script line 1: expected pixel 0 0 = 9, saw pixel 3"),
              std::string::npos)
        << run.notes;
    // The notes name the folder that the state was left in: the script's own path with ".line-"
    // and the line of the expectation added.
    EXPECT_NE(run.notes.find(".keys.line-1/"), std::string::npos) << run.notes;
    EXPECT_EQ(run.notes.find("= 8"), std::string::npos) << "the run ended at the first";

    // What the run never reached fails under --check too, at its end.
    const Checked short_run = check_counting("wait 12; expect pixel 0 0 = 10", true);
    // The program ends at refresh 10 and the check is due at 12, so nothing was there to stop; the
    // failure shows in what finish() returns.
    EXPECT_EQ(short_run.stopped, -1);
    EXPECT_FALSE(short_run.finished_well);
    EXPECT_NE(short_run.notes.find("before this expectation's time"), std::string::npos);
}

TEST(KeyScriptChecks, TheStateAndWhatDiffersAreWrittenBesideTheScript) {
    KeyScript script = parsed("wait 5; expect colour 3 = 1 2 3");
    // Set before the decorator is built, since the folder for the state takes its name from here.
    script.source = testing::TempDir() + "beside_" + std::to_string(::getpid()) + ".keys";
    const std::string folder = script.source + ".line-1";
    HeadlessHost host;
    KeyScriptHost scripted(host, script, {true});
    {
        pc::Machine machine(scripted);
        testing::internal::CaptureStderr();
        // The program sets register 5 and leaves register 3 alone, so the colour asked for does
        // not come up and the check at refresh 5 stops the machine.
        EXPECT_THROW(count_frames(machine), pc::MachineStopped);
        // The text is not needed, but the capture must be ended: gtest allows one capture of
        // standard error at a time, and the next test would start another.
        testing::internal::GetCapturedStderr();
    }
    for (const char* name : {"screen.png", "dac.txt", "machine.txt", "differs.png"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
    std::filesystem::remove_all(folder);
}

// The colour of pixel (0, 0) of a PNG, as 8-bit RGB.
std::array<uint8_t, 3> first_pixel(const std::string& path) {
    // libpng's simplified reading wants the struct cleared and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgb;
    if (png_image_begin_read_from_file(&image, path.c_str())) {
        // Set between the two calls: libpng then turns whatever the file holds, a palette too,
        // into 3 bytes a pixel, and the buffer's size is worked out from this format.
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    }
    // A file that could not be opened leaves rgb empty and gives black.
    if (rgb.size() < 3) return {0, 0, 0};
    return {rgb[0], rgb[1], rgb[2]};
}

TEST(KeyScriptTimes, ShotsAndRecordingsAreTakenAtTheirTimes) {
    const std::string folder =
        testing::TempDir() + "script_shots_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    // The shot "three" and the start are due at refresh 3, the first stop at 5, and both later
    // shots and the second stop at 7. The folder "missing" is not made, so the last shot has
    // nowhere to go.
    const KeyScript script = parsed("wait 3; shot " + folder +
                                    "three; record start r.gif; wait 2;"
                                    "record stop; wait 2; shot " +
                                    folder +
                                    "seven.png;"
                                    "shot " +
                                    folder + "missing/x; record stop");
    EXPECT_EQ(script.names[0], folder + "three.png");  // .png added
    HeadlessHost host;
    KeyScriptHost scripted(host, script);
    std::vector<std::string> recorded;
    scripted.set_recorder(
        {[&](const std::string& path, std::string&) {
             recorded.push_back(path + " at " + std::to_string(host.virtual_clock().now_ns() / kF));
             return true;
         },
         [&](std::string& why) {
             recorded.push_back("stop at " + std::to_string(host.virtual_clock().now_ns() / kF));
             // The note is added first, so the first stop finds 2 entries and succeeds, and the
             // second finds 3 and fails with a reason, as when nothing is being recorded.
             if (recorded.size() < 3) return true;
             why = "not recording";
             return false;
         }});
    std::array<pc::DacColor, 256> dac{};
    {
        pc::Machine machine(scripted);
        testing::internal::CaptureStderr();
        count_frames(machine);
        // Called before the captured text is taken, so what it says is part of what is checked.
        scripted.finish();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("shot " + folder + "missing/x.png not written"), std::string::npos)
            << said;
        EXPECT_NE(said.find("record stop: not recording"), std::string::npos) << said;
        // Copied while the machine is alive, for use after it has gone. The program changes
        // register 5 alone, so entries 3 and 7 are still what they were when the shots were taken.
        dac = machine.dac().entries();
    }
    // Taken at the first call after their time: the present of the next refresh.
    EXPECT_EQ(recorded, (std::vector<std::string>{"r.gif at 4", "stop at 6", "stop at 8"}));
    // One shot that could not be written is enough to make this false, though the other two are
    // complete.
    EXPECT_FALSE(scripted.files_whole());
    // Each shot is the frame presented at its time: pixel (0, 0) holds 3, then 7.
    for (const auto& [name, index] :
         {std::pair{std::string("three.png"), 3}, std::pair{std::string("seven.png"), 7}}) {
        // The PNG is read as colours, not as palette numbers, so the pixel's number is looked up
        // in the DAC and its 6-bit channels widened to 8 before the two are compared.
        const pc::DacColor c = dac[static_cast<size_t>(index)];
        const std::array<uint8_t, 3> want = {pc::expand_6_to_8(c.r), pc::expand_6_to_8(c.g),
                                             pc::expand_6_to_8(c.b)};
        EXPECT_EQ(first_pixel(folder + name), want) << name;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace host
