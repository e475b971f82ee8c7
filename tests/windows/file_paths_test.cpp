/*
 * Pins down how the file chooser turns a typed name into an absolute path, and how it sorts, marks
 * and lists directory entries. Path tests give a ChooserPaths a base with set_directory and then
 * call absolute, which yields an empty optional on failure and reports through a flag whether
 * length was the cause. The other tests share one convention: a trailing slash marks a directory,
 * and sorting, glyph choice and listing all depend on it.
 */
#include "support/file_paths.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct DirnameCase {
    const char* name;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failing parameter, so
// it has to stay in the same namespace as DirnameCase.
std::ostream& operator<<(std::ostream& os, const DirnameCase& c) {
    return os << '"' << c.name << "\" -> \"" << c.expected << '"';
}

class DoDirname : public ::testing::TestWithParam<DirnameCase> {};

TEST_P(DoDirname, NormalisesAgainstTheCurrentDirectory) {
    ChooserPaths paths;
    ASSERT_TRUE(paths.set_directory("/home/u"));
    const DirnameCase& c = GetParam();
    const std::optional<std::string> result = paths.absolute(c.name);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, c.expected);
}

// Names without a leading slash start from /home/u. For "a/./b/../c" the dot is skipped and ".."
// removes b, leaving /home/u/a/c. Extra ".." steps stop at the root, and repeated or trailing
// slashes vanish.
INSTANTIATE_TEST_SUITE_P(Table, DoDirname,
                         ::testing::Values(DirnameCase{"x.csp", "/home/u/x.csp"},
                                           DirnameCase{"../v/", "/home/v"},
                                           DirnameCase{"./a//b", "/home/u/a/b"},
                                           DirnameCase{"/..", "/"}, DirnameCase{"", "/home/u"},
                                           DirnameCase{"../..", "/"},
                                           DirnameCase{"../../../..", "/"}, DirnameCase{"/", "/"},
                                           DirnameCase{"//etc///passwd", "/etc/passwd"},
                                           DirnameCase{"sub/x.csp", "/home/u/sub/x.csp"},
                                           DirnameCase{"a/./b/../c", "/home/u/a/c"}));

TEST(DoDirnameHome, TildeIsTheHomeOfTheRealUser) {
    ChooserPaths paths;
    paths.set_directory("/tmp");
    const struct passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    std::string home = pw->pw_dir;
    // The password entry may end in a slash, which a normalised path does not keep; a home of "/"
    // itself must stay whole.
    if (home.size() > 1 && home.back() == '/') home.pop_back();
    EXPECT_EQ(paths.absolute("~"), home);
    // With "/" as home, plain joining would expect "//x.csp".
    EXPECT_EQ(paths.absolute("~/x.csp"), home == "/" ? "/x.csp" : home + "/x.csp");
    std::string named = std::string("~") + pw->pw_name + "//y";
    EXPECT_EQ(paths.absolute(named.c_str()), home == "/" ? "/y" : home + "/y");
}

TEST(DoDirnameHome, UnknownUserGivesNothing) {
    // Starts as true so the check below proves that absolute clears the flag when the failure is
    // not about length.
    bool too_long = true;
    EXPECT_EQ(ChooserPaths().absolute("~no_such_user_here_xyz/a", &too_long), std::nullopt);
    EXPECT_FALSE(too_long);
}

TEST(DoDirnameLimits, ResultThatDoesNotFitIsRefusedNotCut) {
    ChooserPaths paths;
    paths.set_directory("/tmp");
    // Under /tmp this makes 305 characters.
    std::string longname(300, 'a');
    bool too_long = false;
    EXPECT_EQ(paths.absolute(longname.c_str(), &too_long), std::nullopt);
    EXPECT_TRUE(too_long);
    // Long input that normalises to something short is fine.
    std::string climbing = "/" + std::string(100, 'b') + "/../" + std::string(100, 'c') + "/../x";
    // Each long component is cancelled by the ".." after it and every "/." adds nothing, so only
    // "/x" remains.
    climbing += "/./././././././././././././././././././././././././././././././././././.";
    EXPECT_EQ(paths.absolute(climbing.c_str()), "/x");
}

// No set_directory call here: a fresh object falls back to the process's working directory.
TEST(DoDirnameNull, NoNameIsTheWorkingDirectory) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(ChooserPaths().absolute(nullptr), std::string(cwd));
}

TEST(Strqsortcmp, ParentThenDirectoriesThenFilesInByteOrder) {
    std::vector<const char*> names = {"b.csp", "Zed/", "../", "a/", "A.csp", ".hidden"};
    // qsort hands the comparator pointers to the elements, so strqsortcmp receives the address of
    // each const char*, not the string.
    qsort(names.data(), names.size(), sizeof(const char*), strqsortcmp);
    std::vector<std::string> got(names.begin(), names.end());
    // Byte order puts '.' before capitals and capitals before lower case, hence "Zed/" ahead of
    // "a/".
    EXPECT_EQ(got, (std::vector<std::string>{"../", "Zed/", "a/", ".hidden", "A.csp", "b.csp"}));
}

TEST(GlyphFor, FirstMatchingRuleWins) {
    EXPECT_EQ(glyph_for("sub/"), RowGlyph::Directory);
    // The trailing slash outranks the extension, while ".csp" counts even in mid-name, as
    // "a.csp.bak" shows.
    EXPECT_EQ(glyph_for("x.csp/"), RowGlyph::Directory);
    EXPECT_EQ(glyph_for("../"), RowGlyph::ParentDirectory);
    EXPECT_EQ(glyph_for("a.csp.bak"), RowGlyph::Csp);
    for (const char* model : {"m.fzn", "queens.mzn", "004.dzn"})
        EXPECT_EQ(glyph_for(model), RowGlyph::Csp) << model;
    EXPECT_EQ(glyph_for("notes.txt"), RowGlyph::File);
}

TEST(ListDirectory, ListsAsTheChooserShowsIt) {
    // A writable array is required because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/vorix-list-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    std::ofstream(dir + "/a.csp.bak") << "x";
    std::ofstream(dir + "/.hidden") << "x";
    std::ofstream(dir + "/B.csp") << "x";
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/nonexistent/target", (dir + "/dangling").c_str()), 0);

    std::vector<std::string> entries;
    ASSERT_TRUE(list_directory(dir.c_str(), entries));
    // The pipe is left out, yet the dangling link is listed as a plain name although its target
    // does not exist.
    EXPECT_EQ(entries, (std::vector<std::string>{"../", "sub/", ".hidden", "B.csp", "a.csp.bak",
                                                 "dangling"}));
    // A regular file and a missing path both make the listing fail.
    EXPECT_FALSE(list_directory((dir + "/B.csp").c_str(), entries));
    EXPECT_FALSE(list_directory((dir + "/missing").c_str(), entries));
    EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

TEST(ListDirectory, RootStartsWithParentEntry) {
    std::vector<std::string> entries;
    ASSERT_TRUE(list_directory("/", entries));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "../");
}

} // namespace
