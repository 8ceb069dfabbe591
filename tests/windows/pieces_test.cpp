// The Windows shell's pure pieces: the channel's messages and documents, the launch message a
// second launch sends, the tray's event mapping and the notification area's fixed fields.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "app/launch_message.hpp"
#include "desktop/notifier.hpp"
#include "desktop/tray_icon.hpp"
#include "web/channel_protocol.hpp"
#include "web/page_documents.hpp"

namespace pravela::shell::windows {
namespace {

struct MessageCase {
  const char* name;
  const char* json;
  std::optional<ChannelMessage> read;
};

// The row's name, not a dump of its pointers: CTest lists each row under this text, and a dump
// differs from one build to the next.
void PrintTo(const MessageCase& row, std::ostream* out) {
  *out << row.name;
}

class ChannelMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ChannelMessages, ReadsOnlyTheObjectsOwnMessages) {
  EXPECT_EQ(read_channel_message(GetParam().json), GetParam().read);
}

using Kind = ChannelMessage::Kind;
INSTANTIATE_TEST_SUITE_P(
    Rows, ChannelMessages,
    ::testing::Values(
        MessageCase{"Hello", R"({"kind":"hello","token":"a-b"})",
                    ChannelMessage{Kind::Hello, "a-b", 0, "", ""}},
        MessageCase{"Resume", R"({"kind":"resume","token":"a"})",
                    ChannelMessage{Kind::Resume, "a", 0, "", ""}},
        MessageCase{"Call", R"({"kind":"call","token":"a","id":3,"command":"notify","args":"{}"})",
                    ChannelMessage{Kind::Call, "a", 3, "notify", "{}"}},
        MessageCase{"NotJson", "hello", std::nullopt},
        MessageCase{"NotAnObject", R"(["hello"])", std::nullopt},
        MessageCase{"UnknownKind", R"({"kind":"bye","token":"a"})", std::nullopt},
        MessageCase{"EmptyToken", R"({"kind":"hello","token":""})", std::nullopt},
        MessageCase{"NegativeId", R"({"kind":"call","token":"a","id":-1,"command":"c","args":""})",
                    std::nullopt},
        MessageCase{"ArgumentsNotText",
                    R"({"kind":"call","token":"a","id":1,"command":"c","args":{}})", std::nullopt},
        MessageCase{"LoneSurrogate",
                    R"({"kind":"call","token":"a","id":1,"command":"\ud800","args":""})",
                    std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// The script refuses names over 256 UTF-16 units itself; every shorter one must reach the host,
// whatever its length in UTF-8, or the page's promise would never settle.
TEST(ChannelMessages, ReadsEveryNameTheScriptLetsThroughAndNothingFarLonger) {
  auto call_named = [](const std::string& name) {
    return R"({"kind":"call","token":"a","id":1,"command":")" + name + R"(","args":""})";
  };
  std::string widest;
  for (int i = 0; i < 256; ++i) widest += R"(\u20ac)";  // three bytes each in UTF-8
  std::optional<ChannelMessage> read = read_channel_message(call_named(widest));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->command.size(), 3u * 256u);
  EXPECT_FALSE(read_channel_message(call_named(std::string(800, 'x'))));
}

TEST(ChannelMessages, RepliesCarryTheTokenAndOneOfResultOrError) {
  EXPECT_EQ(channel_reply("t", 5, CommandReply("null")),
            R"({"token":"t","id":5,"ok":true,"result":"null"})");
  EXPECT_EQ(channel_reply("t", 6, fail("sem \"permissão\"")),
            R"({"token":"t","id":6,"ok":false,"error":"sem \"permissão\""})");
}

// What the script does is checked in headless Chromium (tests/bridge/engine); here, that the
// build embedded it and calls it with the object's name and the longest command name.
TEST(ChannelScript, IsTheEmbeddedFileCalledWithTheNameAndTheLimit) {
  const std::string script = channel_script();
  EXPECT_TRUE(script.starts_with("// The page-facing channel object on WebView2"));
  EXPECT_TRUE(script.ends_with("})\n(\"" + std::string(kChannelObjectName) + "\", 256);\n"));
}

TEST(PageDocuments, BindsTheFirstHelloOfEachDocumentAndRetiresItAtTheNext) {
  PageDocuments documents;
  using Standing = PageDocuments::Standing;
  documents.document_started();
  EXPECT_EQ(documents.hello("a"), Standing::Current);
  EXPECT_EQ(documents.hello("b"), Standing::Unknown);  // a page's own hello comes too late
  const std::uint64_t first = documents.generation();
  EXPECT_TRUE(documents.reaches(first, "a"));

  documents.document_started();
  EXPECT_EQ(documents.standing("a"), Standing::Gone);
  EXPECT_FALSE(documents.reaches(first, "a"));
  EXPECT_EQ(documents.hello("a"), Standing::Gone);  // late: binds nothing
  EXPECT_EQ(documents.hello("c"), Standing::Current);

  // The first document back from the cache takes its place again.
  EXPECT_EQ(documents.resume("a"), Standing::Current);
  EXPECT_EQ(documents.standing("c"), Standing::Gone);
  EXPECT_EQ(documents.resume("made-up"), Standing::Unknown);
  EXPECT_EQ(documents.standing("a"), Standing::Current);
}

TEST(LaunchMessage, CarriesArgumentsAndFolderBothWays) {
  ForwardedLaunch launch{{"C:\\Program Files\\Pravela\\pravela.exe", "pravela://panel/a b", "ção"},
                         "C:\\Users\\você"};
  EXPECT_EQ(decode_launch(encode_launch(launch)), launch);
}

TEST(LaunchMessage, AnythingElseIsNotALaunch) {
  for (const char* text :
       {"", "{}", "[]", R"({"argv":[],"cwd":"C:\\"})", R"({"argv":["a"],"cwd":1})",
        R"({"argv":["a",2],"cwd":"c"})", R"({"argv":"a","cwd":"c"})", "{\"argv\":[\"a\"]"}) {
    EXPECT_FALSE(decode_launch(text)) << text;
  }
  EXPECT_FALSE(decode_launch(std::string(kMaxLaunchMessage + 1, ' ')));
}

TEST(TrayEvents, MapsTheIconsMessagesToTheProgramsEvents) {
  const PhysicalPosition at{12, 34};
  struct Row {
    UINT message;
    std::optional<TrayIconEvent> event;
  };
  for (const Row& row : {
           Row{WM_LBUTTONUP,
               TrayIconEvent{TrayEventKind::Click, MouseButton::Left, ButtonState::Released, at}},
           Row{WM_LBUTTONDOWN,
               TrayIconEvent{TrayEventKind::Click, MouseButton::Left, ButtonState::Pressed, at}},
           Row{WM_RBUTTONUP,
               TrayIconEvent{TrayEventKind::Click, MouseButton::Right, ButtonState::Released, at}},
           Row{WM_MBUTTONUP,
               TrayIconEvent{TrayEventKind::Click, MouseButton::Middle, ButtonState::Released, at}},
           Row{WM_LBUTTONDBLCLK, TrayIconEvent{TrayEventKind::DoubleClick, MouseButton::Left,
                                               ButtonState::Pressed, at}},
           Row{NIN_POPUPOPEN,
               TrayIconEvent{TrayEventKind::Enter, MouseButton::Left, ButtonState::Released, at}},
           Row{NIN_SELECT, std::nullopt},
           Row{WM_CONTEXTMENU, std::nullopt},
       }) {
    std::optional<TrayIconEvent> event = tray_event(row.message, at);
    ASSERT_EQ(event.has_value(), row.event.has_value()) << row.message;
    if (event) {
      EXPECT_EQ(event->kind, row.event->kind) << row.message;
      EXPECT_EQ(event->button, row.event->button) << row.message;
      EXPECT_EQ(event->state, row.event->state) << row.message;
      EXPECT_EQ(event->position, at) << row.message;
    }
  }
}

TEST(TrayMenu, ItemTextsKeepTheirAmpersands) {
  EXPECT_EQ(menu_label("Abrir & sair"), L"Abrir && sair");
}

TEST(Balloon, TextsAreCutToTheFieldsOnACharacterBoundary) {
  NOTIFYICONDATAW data{};
  // 62 letters and an emoji (two UTF-16 units) do not fit the title's 63: the emoji goes whole.
  fill_balloon(data, std::string(62, 'a') + "\xF0\x9F\x98\x80", "");
  EXPECT_EQ(std::wstring(data.szInfoTitle), std::wstring(62, L'a'));
  EXPECT_EQ(std::wstring(data.szInfo), L" ");  // an empty body would take the balloon down
  EXPECT_NE(data.uFlags & NIF_INFO, 0u);
  fill_balloon(data, "Download concluído", std::string(400, 'b'));
  EXPECT_EQ(std::wstring(data.szInfoTitle), L"Download concluído");
  EXPECT_EQ(std::wstring(data.szInfo).size(), 255u);
}

}  // namespace
}  // namespace pravela::shell::windows
