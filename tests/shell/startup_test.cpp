// Start-up pieces that need no display: the application description, the thread that builds it,
// the window icon and the set-up hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "app_context.hpp"
#include "embedded.hpp"
#include "startup.hpp"

namespace {

// A window with no GTK window behind it that records each icon it is given. label_ can be changed
// to hide it from a lookup for "main".
class FakeWindow final : public tolvo::shell::Window {
 public:
  const std::string& label() const override { return label_; }
  GtkWindow* gtk_window() const override { return nullptr; }
  tolvo::Result<void> set_icon(const tolvo::shell::RgbaImage& image) override {
    icons.push_back(image);
    return {};
  }
  std::string label_ = "main";
  std::vector<tolvo::shell::RgbaImage> icons;
};

// Holds at most one window, found only by its exact label. With window_ left null, every lookup
// returns nullptr.
class FakeApp final : public tolvo::shell::App {
 public:
  tolvo::shell::Window* window(std::string_view label) override {
    return window_ && window_->label() == label ? window_ : nullptr;
  }
  tolvo::shell::StateStore& state() override { return state_; }
  FakeWindow* window_ = nullptr;
  tolvo::shell::StateStore state_;
};

// build_context_on_thread returns the Context, or an error text that the first assertion reports.
// The default icon's 4096 bytes are 32 × 32 pixels × 4 RGBA bytes. The vector comparison of the
// grants checks the order of the three dialog calls as well as the names.
TEST(AppContext, DescribesOneMaximisedWindowAndGrantsOnlyTheDialogs) {
  auto built = tolvo::build_context_on_thread(tolvo::embedded_page_files());
  ASSERT_TRUE(built) << built.error();
  const tolvo::shell::Context& c = *built;
  // The program's fixed version and identifier, which the top-level CMakeLists.txt sets.
  EXPECT_EQ(c.config.product_name, "Tolvo");
  EXPECT_EQ(c.config.version, "1.1.0");
  EXPECT_EQ(c.config.identifier, "io.tolvo.Tolvo");
  EXPECT_TRUE(c.config.global_api);
  EXPECT_TRUE(c.config.unique);
  ASSERT_EQ(c.config.windows.size(), 1u);
  const auto& w = c.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Tolvo");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.width, 1100);
  EXPECT_EQ(w.height, 700);
  EXPECT_TRUE(w.maximized && w.resizable && w.decorated && w.visible);
  EXPECT_FALSE(w.centered || w.fullscreen);
  EXPECT_EQ(c.default_icon.width, 32);
  EXPECT_EQ(c.default_icon.height, 32);
  EXPECT_EQ(c.default_icon.rgba.size(), 4096u);
  EXPECT_EQ(c.package.name, "Tolvo");
  EXPECT_EQ(c.package.version.major, 1u);
  EXPECT_EQ(c.package.version.minor, 1u);
  EXPECT_EQ(c.package.version.patch, 0u);
  EXPECT_EQ(c.package.authors, "");
  EXPECT_EQ(c.package.description, "");
  EXPECT_EQ(c.package.package_name, "tolvo");
  ASSERT_EQ(c.grants.size(), 1u);
  EXPECT_EQ(c.grants[0].window, "main");
  EXPECT_EQ(c.grants[0].calls, (std::vector<std::string>{"dialog.message", "dialog.confirm", "dialog.open"}));
  EXPECT_EQ(c.api_scripts.size(), 2u);
  EXPECT_EQ(c.pages.files().size(), 3u);
}

// A stack size of SIZE_MAX / 2 cannot be given to a thread, so creation fails. The error must
// carry a reason after its fixed prefix.
TEST(AppContext, AThreadThatCannotBeCreatedIsReported) {
  auto built =
      tolvo::build_context_on_thread(tolvo::embedded_page_files(), std::numeric_limits<std::size_t>::max() / 2);
  ASSERT_FALSE(built);
  EXPECT_TRUE(built.error().starts_with("unable to create thread with 8MiB stack: ")) << built.error();
  EXPECT_GT(built.error().size(), std::string_view("unable to create thread with 8MiB stack: ").size());
}

TEST(WindowIcon, TheEmbeddedIconIs128By128Rgba) {
  // As stored: a PNG whose header says 128 by 128, 8 bits a sample, colour type 6 (RGBA).
  const auto png = tolvo::window_icon_png;
  ASSERT_GT(png.size(), 26u);
  // be32 reads a big-endian 32-bit value starting at byte at.
  const auto be32 = [&](std::size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(be32(16), 128);
  EXPECT_EQ(be32(20), 128);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);

  auto icon = tolvo::decode_window_icon(tolvo::window_icon_png);
  ASSERT_TRUE(icon) << icon.error();
  EXPECT_EQ(icon->width, 128);
  EXPECT_EQ(icon->height, 128);
  EXPECT_EQ(icon->rgba.size(), 128u * 128u * 4u);
  // The drawing has transparent corners and opaque middle.
  EXPECT_EQ(static_cast<unsigned char>(icon->rgba[3]), 0);
  EXPECT_EQ(static_cast<unsigned char>(icon->rgba[(64 * 128 + 64) * 4 + 3]), 255);
}

TEST(WindowIcon, DataThatIsNotAPngIsRefusedWithTheProgramsText) {
  static const unsigned char not_png[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  // Only the signature and part of the header.
  const std::span<const unsigned char> header = tolvo::window_icon_png.first(20);
  // Three inputs are tried: a GIF header, the real icon cut off after 20 bytes, and no data at
  // all. Each is refused with the same text prefix.
  for (std::span<const unsigned char> data :
       {std::span<const unsigned char>(not_png), header, std::span<const unsigned char>()}) {
    auto icon = tolvo::decode_window_icon(data);
    ASSERT_FALSE(icon);
    EXPECT_TRUE(icon.error().starts_with("icono de ventana inválido: ")) << icon.error();
  }
}

// set_main_window_icon looks up the window labelled "main" and gives it the decoded 128 × 128 icon
// exactly once. 65536 is 128 × 128 × 4.
TEST(SetupHook, GivesTheMainWindowThe128Icon) {
  FakeWindow window;
  FakeApp app;
  app.window_ = &window;
  ASSERT_TRUE(tolvo::set_main_window_icon(app));
  ASSERT_EQ(window.icons.size(), 1u);
  EXPECT_EQ(window.icons[0].width, 128);
  EXPECT_EQ(window.icons[0].height, 128);
  EXPECT_EQ(window.icons[0].rgba.size(), 65536u);
}

// Neither a window with another label nor an app without windows is an error, and no icon is set
// in either case.
TEST(SetupHook, WithoutAMainWindowSucceedsAndChangesNothing) {
  FakeWindow other;
  other.label_ = "other";
  FakeApp app;
  app.window_ = &other;
  EXPECT_TRUE(tolvo::set_main_window_icon(app));
  EXPECT_TRUE(other.icons.empty());
  FakeApp empty;
  EXPECT_TRUE(tolvo::set_main_window_icon(empty));
}

}  // namespace
