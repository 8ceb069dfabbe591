// The browser keys, mouse side buttons and Ctrl+wheel, as tables: a row per rule, named.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "pravela/shell/rules/window/user_actions.hpp"

namespace pravela::shell {
namespace {

using Action = UserAction;

constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{.control = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrlShift{.control = true, .shift = true};
constexpr Modifiers kCtrlAlt{.control = true, .alt = true};
constexpr Modifiers kAltShift{.shift = true, .alt = true};
constexpr Modifiers kSuper{.super = true};
constexpr Modifiers kCtrlSuper{.control = true, .super = true};

constexpr FullScreenState kWindowed{};
constexpr FullScreenState kWindowFull{.window = true};
constexpr FullScreenState kElementFull{.window = true, .element = true};

struct KeyCase {
  const char* name;
  Key key;
  Modifiers modifiers;
  FullScreenState screen;
  Action expected;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, GivesTheAction) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(key_action(KeyPress{c.key, c.modifiers}, c.screen), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"F5Reloads", Key::F5, kNone, kWindowed, Action::Reload},
        KeyCase{"CtrlRReloads", Key::R, kCtrl, kWindowed, Action::Reload},
        KeyCase{"RefreshKeyReloads", Key::BrowserRefresh, kNone, kWindowed, Action::Reload},
        KeyCase{"ShiftF5BypassesCache", Key::F5, kShift, kWindowed, Action::ReloadBypassingCache},
        KeyCase{"CtrlF5BypassesCache", Key::F5, kCtrl, kWindowed, Action::ReloadBypassingCache},
        KeyCase{"CtrlShiftRBypassesCache", Key::R, kCtrlShift, kWindowed,
                Action::ReloadBypassingCache},
        KeyCase{"PlainRIsTyping", Key::R, kNone, kWindowed, Action::None},
        KeyCase{"AltF5IsNotOurs", Key::F5, kAlt, kWindowed, Action::None},
        KeyCase{"CtrlAltRIsNotOurs", Key::R, kCtrlAlt, kWindowed, Action::None},

        KeyCase{"AltLeftGoesBack", Key::Left, kAlt, kWindowed, Action::GoBack},
        KeyCase{"AltRightGoesForward", Key::Right, kAlt, kWindowed, Action::GoForward},
        KeyCase{"BackKeyGoesBack", Key::BrowserBack, kNone, kWindowed, Action::GoBack},
        KeyCase{"ForwardKeyGoesForward", Key::BrowserForward, kNone, kWindowed, Action::GoForward},
        KeyCase{"PlainLeftMovesTheCaret", Key::Left, kNone, kWindowed, Action::None},
        KeyCase{"CtrlAltLeftIsTheDesktops", Key::Left, kCtrlAlt, kWindowed, Action::None},
        KeyCase{"AltShiftLeftIsNotOurs", Key::Left, kAltShift, kWindowed, Action::None},
        KeyCase{"SuperLeftIsTheDesktops", Key::Left, kSuper, kWindowed, Action::None},

        KeyCase{"CtrlPlusZoomsIn", Key::Plus, kCtrl, kWindowed, Action::ZoomIn},
        KeyCase{"CtrlShiftPlusZoomsIn", Key::Plus, kCtrlShift, kWindowed, Action::ZoomIn},
        KeyCase{"CtrlEqualZoomsIn", Key::Equal, kCtrl, kWindowed, Action::ZoomIn},
        KeyCase{"CtrlMinusZoomsOut", Key::Minus, kCtrl, kWindowed, Action::ZoomOut},
        KeyCase{"CtrlZeroResets", Key::Zero, kCtrl, kWindowed, Action::ZoomReset},
        KeyCase{"PlainPlusIsTyping", Key::Plus, kNone, kWindowed, Action::None},
        KeyCase{"CtrlAltPlusIsNotOurs", Key::Plus, kCtrlAlt, kWindowed, Action::None},
        KeyCase{"CtrlSuperMinusIsNotOurs", Key::Minus, kCtrlSuper, kWindowed, Action::None},

        KeyCase{"CtrlFFinds", Key::F, kCtrl, kWindowed, Action::Find},
        KeyCase{"F3FindsNext", Key::F3, kNone, kWindowed, Action::FindNext},
        KeyCase{"ShiftF3FindsPrevious", Key::F3, kShift, kWindowed, Action::FindPrevious},
        KeyCase{"CtrlGFindsNext", Key::G, kCtrl, kWindowed, Action::FindNext},
        KeyCase{"CtrlShiftGFindsPrevious", Key::G, kCtrlShift, kWindowed, Action::FindPrevious},
        KeyCase{"CtrlShiftFIsNotOurs", Key::F, kCtrlShift, kWindowed, Action::None},
        KeyCase{"CtrlPPrints", Key::P, kCtrl, kWindowed, Action::Print},
        KeyCase{"CtrlShiftPIsNotOurs", Key::P, kCtrlShift, kWindowed, Action::None},

        // Full screen: the window's own, and a page element's, which the engine holds.
        KeyCase{"EscapeLeavesWindowFullScreen", Key::Escape, kNone, kWindowFull,
                Action::LeaveFullScreen},
        KeyCase{"EscapeIsThePagesWhenWindowed", Key::Escape, kNone, kWindowed, Action::None},
        KeyCase{"EscapeLeavesElementToTheEngine", Key::Escape, kNone, kElementFull, Action::None},
        KeyCase{"ShiftEscapeIsThePages", Key::Escape, kShift, kWindowFull, Action::None},
        KeyCase{"F11EntersFullScreen", Key::F11, kNone, kWindowed, Action::EnterFullScreen},
        KeyCase{"F11LeavesFullScreen", Key::F11, kNone, kWindowFull, Action::LeaveFullScreen},
        KeyCase{"F11LeavesElementFullScreen", Key::F11, kNone, kElementFull,
                Action::LeaveElementFullScreen},
        KeyCase{"CtrlF11IsNotOurs", Key::F11, kCtrl, kWindowed, Action::None},

        KeyCase{"OtherKeysAreThePages", Key::Other, kCtrl, kWindowed, Action::None}));

struct ButtonCase {
  const char* name;
  SideButton button;
  Modifiers modifiers;
  Action expected;
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
  *out << c.name;
}

class ButtonTable : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonTable, GivesTheAction) {
  const ButtonCase& c = GetParam();
  EXPECT_EQ(side_button_action(c.button, c.modifiers), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonTable,
    ::testing::Values(
        ButtonCase{"BackButtonGoesBack", SideButton::Back, kNone, Action::GoBack},
        ButtonCase{"ForwardButtonGoesForward", SideButton::Forward, kNone, Action::GoForward},
        ButtonCase{"WithAModifierIsNotOurs", SideButton::Back, kCtrl, Action::None},
        ButtonCase{"OtherButtonsAreThePages", SideButton::Other, kNone, Action::None}));

struct Scroll {
  double delta_y;
  Modifiers modifiers;
};

struct WheelCase {
  const char* name;
  std::vector<Scroll> scrolls;
  std::vector<Action> expected;  // one per scroll
};

void PrintTo(const WheelCase& c, std::ostream* out) {
  *out << c.name;
}

class WheelTable : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelTable, ZoomsPerNotch) {
  const WheelCase& c = GetParam();
  WheelZoom wheel;
  std::vector<Action> actions;
  for (const Scroll& scroll : c.scrolls)
    actions.push_back(wheel.scrolled(scroll.delta_y, scroll.modifiers));
  EXPECT_EQ(actions, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Wheel, WheelTable,
    ::testing::Values(
        WheelCase{"NotchUpZoomsIn", {{-1, kCtrl}}, {Action::ZoomIn}},
        WheelCase{"NotchDownZoomsOut", {{1, kCtrl}}, {Action::ZoomOut}},
        WheelCase{"WithoutCtrlItScrolls", {{-1, kNone}, {1, kShift}}, {Action::None, Action::None}},
        WheelCase{"CtrlAltIsNotOurs", {{-1, kCtrlAlt}}, {Action::None}},
        WheelCase{
            "BigSwipeIsOneStep", {{-7.5, kCtrl}, {-0.5, kCtrl}}, {Action::ZoomIn, Action::None}},
        WheelCase{"FractionsAddUp",
                  {{0.4, kCtrl}, {0.4, kCtrl}, {0.4, kCtrl}},
                  {Action::None, Action::None, Action::ZoomOut}},
        WheelCase{"TurningBackStartsAfresh",
                  {{-0.6, kCtrl}, {0.6, kCtrl}, {0.6, kCtrl}},
                  {Action::None, Action::None, Action::ZoomOut}},
        WheelCase{"ReleasingCtrlForgets",
                  {{-0.6, kCtrl}, {-0.1, kNone}, {-0.6, kCtrl}},
                  {Action::None, Action::None, Action::None}},
        WheelCase{"NotANumberIsNothing",
                  {{std::nan(""), kCtrl}, {-1, kCtrl}},
                  {Action::None, Action::ZoomIn}}));

}  // namespace
}  // namespace pravela::shell
