/*
 * Reads what a page asked for out of the new-window event, and holds that event open until it is
 * answered. The request object keeps a reference to the event and its deferral; serving and
 * denying both end in the same completion, whose flag makes later answers do nothing. Claiming
 * only reserves the request and answers nothing.
 */
#include "web/new_window_request.hpp"

#include "common/wide.hpp"
#include "pravela/shell/rules/page/blank_page.hpp"

namespace pravela::shell::windows {

namespace {

// The frame that asked: the opening frame, not the page around it.
std::optional<url::Url> opening_frame(ICoreWebView2NewWindowRequestedEventArgs* args) {
  auto newer = ComPtr<ICoreWebView2NewWindowRequestedEventArgs>::share(args)
                   .query<ICoreWebView2NewWindowRequestedEventArgs3>(
                       IID_ICoreWebView2NewWindowRequestedEventArgs3);
  if (!newer) return std::nullopt;
  ComPtr<ICoreWebView2FrameInfo> frame;
  if (FAILED(newer->get_OriginalSourceFrameInfo(frame.out())) || !frame) return std::nullopt;
  CoString source;
  if (FAILED(frame->get_Source(source.out()))) return std::nullopt;
  return url::parse(to_utf8(source.get()));
}

}  // namespace

std::optional<NewWindowAsked> read_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) {
  CoString address;
  if (FAILED(args->get_Uri(address.out()))) return std::nullopt;
  std::string text = to_utf8(address.get());
  std::optional<url::Url> target = text.empty() ? blank_page() : url::parse(text);
  if (!target) return std::nullopt;
  BOOL user = FALSE;
  NewWindowAsked asked{.target = std::move(*target),
                       .inner_size = {},
                       .position = {},
                       .user_activated = SUCCEEDED(args->get_IsUserInitiated(&user)) && user,
                       .opened_by = opening_frame(args)};
  ComPtr<ICoreWebView2WindowFeatures> features;
  // Without features the request still stands, with neither size nor position.
  if (FAILED(args->get_WindowFeatures(features.out())) || !features) return asked;
  // WebView2 says whether the page gave a size or a position: nothing to infer.
  BOOL has_size = FALSE;
  BOOL has_position = FALSE;
  UINT32 width = 0, height = 0, left = 0, top = 0;
  // Both sides must be read and be above zero: 0 by 300 leaves the size unset.
  if (SUCCEEDED(features->get_HasSize(&has_size)) && has_size &&
      SUCCEEDED(features->get_Width(&width)) && SUCCEEDED(features->get_Height(&height)) &&
      width > 0 && height > 0) {
    asked.inner_size = LogicalSize{width, height};
  }
  if (SUCCEEDED(features->get_HasPosition(&has_position)) && has_position &&
      SUCCEEDED(features->get_Left(&left)) && SUCCEEDED(features->get_Top(&top))) {
    // The offsets arrive unsigned; the cast brings negative ones back, as 4294967196 becomes -100.
    // Zero is a valid position, unlike a zero size.
    asked.position =
        LogicalPosition{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)};
  }
  return asked;
}

NewWindowRequest::NewWindowRequest(ICoreWebView2NewWindowRequestedEventArgs* args)
    : args_(ComPtr<ICoreWebView2NewWindowRequestedEventArgs>::share(args)) {
  if (FAILED(args_->GetDeferral(deferral_.out()))) deferral_.reset();
}

NewWindowRequest::~NewWindowRequest() {
  deny();
}

bool NewWindowRequest::claim() {
  if (claimed_ || completed_) return false;
  claimed_ = true;
  return true;
}

void NewWindowRequest::serve(ICoreWebView2* view) {
  if (completed_) return;
  // The view has to be set before the deferral completes, since completing ends the wait for an
  // answer; if setting it fails, the page gets no window.
  if (view == nullptr || FAILED(args_->put_NewWindow(view))) {
    deny();
    return;
  }
  args_->put_Handled(TRUE);
  complete();
}

void NewWindowRequest::deny() {
  if (completed_) return;
  args_->put_Handled(TRUE);
  complete();
}

void NewWindowRequest::complete() {
  // Set before Complete, so that a call coming back in from it finds the request already answered.
  // The deferral is null here when taking it failed.
  completed_ = true;
  if (deferral_) deferral_->Complete();
  deferral_.reset();
}

}  // namespace pravela::shell::windows
