// The embedded page files: served byte for byte as they are in src/, with their media types, and
// nothing else served.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "embedded.hpp"

namespace {

// The file is read in binary so the comparison is byte for byte, with no newline translation. If
// the file cannot be opened, the failure is recorded and an empty string is returned, which then
// fails the comparison.
std::string read_source(const std::string& name) {
  std::ifstream in(std::string(TOLVO_SOURCE_DIR) + "/src/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(PageFiles, EachFileIsServedAsItIsInTheFrontEndFolder) {
  const struct {
    const char* key;
    const char* file;
    const char* type;
  } cases[] = {
      {"/index.html", "index.html", "text/html"},
      {"/main.js", "main.js", "text/javascript"},
      {"/style.css", "style.css", "text/css"},
  };
  const auto pages = tolvo::embedded_page_files();
  // The count makes sure no files other than the three listed are embedded.
  EXPECT_EQ(pages.files().size(), std::size(cases));
  for (const auto& c : cases) {
    const auto served = pages.serve(c.key);
    ASSERT_TRUE(served) << c.key;
    EXPECT_EQ(served->bytes, read_source(c.file)) << c.key;
    EXPECT_EQ(served->media_type, c.type) << c.key;
    // The stored brotli bytes must be shorter than the bytes served, so serve must unpack them
    // before handing them out.
    const auto& stored = *std::ranges::find(pages.files(), std::string_view(c.key), &tolvo::shell::PageFile::key);
    EXPECT_LT(stored.brotli.size(), served->bytes.size()) << c.key << " is stored compressed";
  }
}

TEST(PageFiles, AnyOtherPathIsRefused) {
  const auto pages = tolvo::embedded_page_files();
  // Keys match exactly: no case folding, no added leading slash, and no folding of "//", "." or
  // ".." segments.
  for (const char* path : {"", "/", "index.html", "/index.htm", "/INDEX.HTML", "/index.html/", "//index.html",
                           "/./main.js", "/../main.js", "/ipc", "/favicon.ico", "/src/style.css"})
    EXPECT_FALSE(pages.serve(path)) << path;
}

TEST(PageFiles, DataThatDoesNotUnpackIsNotServed) {
  static const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
  // A single entry whose data fails to unpack makes serve refuse that key rather than return
  // anything.
  const tolvo::shell::PageFile files[] = {{"/index.html", garbage, 10}};
  EXPECT_FALSE(tolvo::shell::PageFiles(files).serve("/index.html"));
}

// The type follows the name's final extension. An unknown extension, or a name with no dot, gets
// application/octet-stream.
TEST(PageFiles, MediaTypesComeFromTheFileName) {
  EXPECT_EQ(tolvo::shell::media_type_for("/a/b.html"), "text/html");
  EXPECT_EQ(tolvo::shell::media_type_for("x.js"), "text/javascript");
  EXPECT_EQ(tolvo::shell::media_type_for("x.css"), "text/css");
  EXPECT_EQ(tolvo::shell::media_type_for("x.jsx"), "application/octet-stream");
  EXPECT_EQ(tolvo::shell::media_type_for("html"), "application/octet-stream");
}

}  // namespace
