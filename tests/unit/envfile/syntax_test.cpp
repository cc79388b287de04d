/*
 * Feeds texts to envfile::load and checks which variables exist afterwards and whether loading
 * ended in an error. The syntax rules sit in a table, and one parameterised test runs each row
 * against a FakeEnvironment of its own. An error does not undo earlier entries, so a row that
 * stops still lists what was applied before the bad one. Two separate tests at the end bring their
 * own environments to watch the order of calls and to refuse a store.
 */
#include "fake_environment.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace std::string_literals;
using Variables = FakeEnvironment::Variables;

// One row of the table. Rows are filled in by position, so the order of the fields matters, and
// the last two may be left out for a load that succeeds in an empty environment.
struct SyntaxCase {
    // Also becomes the name of the GoogleTest case, so it has to be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::string input;
    Variables expected; // every variable afterwards, the preset ones included
    bool stops = false; // loading ends with an error (after applying `expected`)
    // Variables that exist before loading. They take precedence over the file: with A preset to
    // env, the line A=file leaves A as it is, and a later $A gives env.
    Variables preset = {};
};

// GoogleTest finds this function through the argument's type and prints the row's name in
// messages, instead of dumping the raw bytes of the struct.
void PrintTo(const SyntaxCase& c, std::ostream* out) {
    *out << c.name;
}

class Syntax : public testing::TestWithParam<SyntaxCase> {};

TEST_P(Syntax, AppliesEntriesUpToTheFirstBadOne) {
    const auto& c = GetParam();
    // The environment gets its own copy of the preset, so loading cannot change the shared table.
    FakeEnvironment env(c.preset);
    // The text is passed as a string with its length, so rows with a zero byte inside reach the
    // loader whole.
    std::istringstream input(c.input);

    const auto result = envfile::load(input, env);

    // The whole map is compared, so a variable that should not have been set fails the row just as
    // a missing one does. It is checked for rows that stop as well, which shows that the entries
    // before the error are kept.
    EXPECT_EQ(env.variables, c.expected);
    // The error text is read only when there is one.
    EXPECT_EQ(!result.ok(), c.stops) << (result.ok() ? "loaded to the end" : result.error());
}

// clang-format off
const SyntaxCase syntax_cases[] = {
    // Lines, line endings, byte-order mark.
    {"plain_entries", "A=1\nB=two\n", {{"A", "1"}, {"B", "two"}}},
    {"last_line_without_line_feed", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
    {"crlf_line_endings", "A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}},
    {"byte_order_mark_skipped", "\xEF\xBB\xBF" "A=1\n", {{"A", "1"}}},
    {"byte_order_mark_only_at_start", "A=1\n\xEF\xBB\xBF" "B=2\nC=3\n", {{"A", "1"}}, true},
    {"blank_and_comment_lines", "\n  \t\n# note\n   #indented=1\nA=1\n\n", {{"A", "1"}}},
    {"white_space_around_key_and_equals", "  A \t=  1 \t\n", {{"A", "1"}}},

    // Keys.
    {"key_charset", "_a.B9=x\n", {{"_a.B9", "x"}}},
    {"key_starting_with_digit", "1A=x\n", {}, true},
    {"key_starting_with_dot", ".A=x\n", {}, true},
    {"other_character_before_equals", "A=1\nA-B=x\n", {{"A", "1"}}, true},
    {"two_words_before_equals", "A B=x\n", {}, true},
    {"key_without_equals", "A\n", {}, true},
    {"export_prefix", "export A=1\nexport\tB = 2\n", {{"A", "1"}, {"B", "2"}}},
    {"export_as_key", "export=1\n", {{"export", "1"}}},
    {"export_as_key_with_blank", "export =1\n", {{"export", "1"}}},
    {"export_glued_to_key", "exportA=1\n", {{"exportA", "1"}}},
    {"export_without_equals", "export A\n", {}, true},

    // Empty values and comments after the equals sign.
    {"empty_values", "A=\nB=  \t\nC=#note\nD= # note\n",
     {{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}}},

    // Unquoted values.
    {"hash_after_text_is_value", "A=b#c\n", {{"A", "b#c"}}},
    {"comment_after_blank", "A=b #c\nB=d\t# e f\n", {{"A", "b"}, {"B", "d"}}},
    {"trailing_blanks", "A=b  \t \n", {{"A", "b"}}},
    {"blank_ends_value", "A=1\nB=b c\nC=3\n", {{"A", "1"}}, true},
    {"other_white_space_inside_value", "A=x\f\v y\n", {}, true},
    {"form_feeds_inside_and_after", "A=x\f\fy\f\f\nB=2\n", {{"A", "x\f\fy"}, {"B", "2"}}},
    // Each white-space character once rescanned the rest of the line.
    {"long_run_of_form_feeds", "A=x" + std::string(100'000, '\f') + "y\n",
     {{"A", "x" + std::string(100'000, '\f') + "y"}}},
    {"unicode_value", "A=h\xC3\xA9llo\xE2\x9C\x93\n", {{"A", "h\xC3\xA9llo\xE2\x9C\x93"}}},

    // Quotes.
    {"single_quotes_literal", "A='x \\n $B ${C} \"y\" #z'\n", {{"A", "x \\n $B ${C} \"y\" #z"}}},
    {"double_quote_escapes", R"(A="a\\b\'c\"d\$e\ f\ng")" "\n", {{"A", "a\\b'c\"d$e f\ng"}}},
    {"unquoted_escapes", R"(A=a\ b\\c\$d\"e\ng)" "\n", {{"A", "a b\\c$d\"e\ng"}}},
    {"escaped_trailing_space_kept", "A=abc\\ \n", {{"A", "abc "}}},
    {"unknown_escape_in_double_quotes", "A=1\nB=\"\\t\"\n", {{"A", "1"}}, true},
    {"unknown_escape_unquoted", "A=1\nB=\\t\n", {{"A", "1"}}, true},
    {"backslash_at_end_of_line", "A=1\nB=abc\\\nC=3\n", {{"A", "1"}}, true},
    {"joined_pieces", "A=a'b c'\"d e\"f\n", {{"A", "ab cd ef"}}},
    {"blanks_inside_quotes_kept", "A=\"  x  \"  # note\n", {{"A", "  x  "}}},
    {"hash_after_closing_quote", "A=\"x\"#y\n", {{"A", "x#y"}}},
    {"text_after_quote_and_blank", "A=\"x\" y\n", {}, true},
    {"multi_line_double_quoted", "A=\"one\n# not a comment\n  three \"\nB=2\n",
     {{"A", "one\n# not a comment\n  three "}, {"B", "2"}}},
    {"multi_line_single_quoted_crlf", "A='one\r\ntwo'\r\nB=2\r\n", {{"A", "one\ntwo"}, {"B", "2"}}},
    {"unterminated_double_quote", "A=1\nB=\"abc\nC=3\n", {{"A", "1"}}, true},
    {"unterminated_single_quote", "A='abc", {}, true},

    // Substitution.
    {"substitution_forms", "A=$X\nB=${X}!\nC=\"$X and ${X}\"\nD='$X'\nE=\"$X\"\n",
     {{"X", "hi"}, {"A", "hi"}, {"B", "hi!"}, {"C", "hi and hi"}, {"D", "$X"}, {"E", "hi"}}, false,
     {{"X", "hi"}}},
    {"underscore_ends_name", "A=$X_1\n", {{"X", "v"}, {"A", "v_1"}}, false, {{"X", "v"}}},
    {"braced_name_may_hold_any_text", "A=${X_1.y}\n", {{"X_1.y", "v"}, {"A", "v"}}, false,
     {{"X_1.y", "v"}}},
    {"earlier_entry_substituted", "A=1\nB=$A$A\n", {{"A", "1"}, {"B", "11"}}},
    {"environment_before_file_in_substitution", "X=file\nA=$X\n", {{"X", "env"}, {"A", "env"}},
     false, {{"X", "env"}}},
    {"missing_variable_is_empty", "A=[$NOPE][${NOPE}]\n", {{"A", "[][]"}}},
    {"lone_dollar_kept", "A=5$\nB=a$-b\nC=\"$\"\n", {{"A", "5$"}, {"B", "a$-b"}, {"C", "$"}}},
    {"escaped_dollar", "A=\\$X\nB=\"\\${X}\"\n", {{"X", "v"}, {"A", "$X"}, {"B", "${X}"}}, false,
     {{"X", "v"}}},
    {"missing_closing_brace", "A=1\nB=${X\nC=3\n", {{"A", "1"}}, true},
    {"blank_after_substitution_ends_value", "A=$X #c\n", {{"X", "v"}, {"A", "v"}}, false,
     {{"X", "v"}}},

    // Precedence.
    {"environment_wins", "A=file\nB=$A\n", {{"A", "env"}, {"B", "env"}}, false, {{"A", "env"}}},
    {"first_duplicate_wins", "A=1\nA=2\n", {{"A", "1"}}},
    {"third_line_malformed", "A=1\nB=2\nC D\nE=5\n", {{"A", "1"}, {"B", "2"}}, true},

    // What cannot be read.
    {"invalid_utf8_value", "A=1\nB=\xFF\nC=3\n", {{"A", "1"}}, true},
    {"invalid_utf8_in_comment", "A=1\n# caf\xE9\nB=2\n", {{"A", "1"}}, true},
    {"nul_in_value", "A=1\nB=x\0y\nC=3\n"s, {{"A", "1"}}, true},
    {"nul_in_comment_is_harmless", "# a\0b\nA=1\n"s, {{"A", "1"}}},
    // A child process cannot start with a variable over 128 KiB, nor with huge ones together.
    {"longest_entry_taken", "AB=" + std::string(128 * 1024 - 4, 'v') + "\n",
     {{"AB", std::string(128 * 1024 - 4, 'v')}}},
    {"entry_too_long_for_a_child", "A=1\nAB=" + std::string(128 * 1024 - 3, 'v') + "\nC=3\n",
     {{"A", "1"}}, true},
    {"entries_together_too_long", [] {
         // Nine entries, A to I, each with a value of 120 KiB. Each stays under the limit for a
         // single entry, so only their sum can stop the load. The single limit is met exactly in
         // the rows above: AB= and 131068 characters make 131071 bytes, and a terminating zero
         // brings that to 128 KiB.
         std::string file;
         for (char key = 'A'; key <= 'I'; ++key) {
             file += std::string(1, key) + "=" + std::string(120 * 1024, 'v') + "\n";
         }
         return file;
     }(),
     [] {
         Variables taken;
         for (char key = 'A'; key <= 'H'; ++key) {
             taken[std::string(1, key)] = std::string(120 * 1024, 'v');
         }
         return taken;
     }(), true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, Syntax, testing::ValuesIn(syntax_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Load, SubstitutionSeesEachEntryAsSoonAsItIsApplied) {
    // An environment that records the order of calls shows entries are applied one by one.
    struct Recording final : envfile::Environment {
        // Notes the call and then passes it on, so the loader gets real answers and the log shows
        // when it asked.
        std::optional<std::string> get(const std::string& name) const override {
            log.push_back("get " + name);
            return inner.get(name);
        }
        bool set(const std::string& name, const std::string& value) override {
            log.push_back("set " + name + "=" + value);
            return inner.set(name, value);
        }
        FakeEnvironment inner;
        // Mutable because get is const and still has to add to the log.
        mutable std::vector<std::string> log;
    } env;
    std::istringstream input("A=1\nB=$A\n");

    ASSERT_TRUE(envfile::load(input, env).ok());

    // For the first line the loader asks whether A is already set and then stores it. For the
    // second it reads A to fill in $A, asks whether B is set, and stores B=1. Were A stored only
    // after the whole input had been read, the second get A would find nothing and B would be
    // empty.
    const std::vector<std::string> expected = {"get A", "set A=1", "get A", "get B", "set B=1"};
    EXPECT_EQ(env.log, expected);
}

TEST(Load, StopsWhenAValueCannotBeStored) {
    struct Refusing final : envfile::Environment {
        // Answers that no variable is set, so the loader does not skip the entry as already
        // present and goes on to store it.
        std::optional<std::string> get(const std::string&) const override { return {}; }
        bool set(const std::string&, const std::string&) override { return false; }
    } env;
    std::istringstream input("A=1\n");

    // The line itself is well formed, so the error can come only from the refused store, which the
    // loader must pass on and not ignore.
    EXPECT_FALSE(envfile::load(input, env).ok());
}

} // namespace
