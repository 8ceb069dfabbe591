// The permission questions of one window: one shown at a time, so that a page cannot stack
// dialogs over each other; requests for a site and kind already asked about, or waiting to be,
// share that question's answer; the others wait their turn in the order they came. A back-end
// keeps one per window, with its engine's request objects as `Request`.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "pravela/shell/rules/page/site_permissions.hpp"

namespace pravela::shell {

struct QuestionSubject {
  std::string site;
  SitePermission kind;
  bool operator==(const QuestionSubject&) const = default;
};

enum class QuestionArrival {
  Show,   // no question was open: show this one now
  Joins,  // shares the answer of a question shown or waiting
  Waits,  // a question of its own, after those before it
};

template <typename Request>
class PermissionQuestions {
 public:
  QuestionArrival add(const QuestionSubject& subject, Request request) {
    auto same = std::find_if(questions_.begin(), questions_.end(),
                             [&](const Question& q) { return q.subject == subject; });
    if (same != questions_.end()) {
      same->requests.push_back(std::move(request));
      return QuestionArrival::Joins;
    }
    questions_.push_back(Question{subject, {}});
    questions_.back().requests.push_back(std::move(request));
    return questions_.size() == 1 ? QuestionArrival::Show : QuestionArrival::Waits;
  }

  // The question shown, or null when none is.
  const QuestionSubject* shown() const {
    return questions_.empty() ? nullptr : &questions_.front().subject;
  }

  // The shown question was answered: the requests that share its answer, in the order they
  // came. The next waiting question, if any, is the one shown now.
  std::vector<Request> answered() {
    if (questions_.empty()) return {};
    std::vector<Request> requests = std::move(questions_.front().requests);
    questions_.pop_front();
    return requests;
  }

  // The window went out of sight or its page left: every request, shown or waiting, to be
  // refused for now; no question is shown afterwards.
  std::vector<Request> withdraw_all() {
    std::vector<Request> requests;
    for (Question& question : questions_) {
      for (Request& request : question.requests) requests.push_back(std::move(request));
    }
    questions_.clear();
    return requests;
  }

 private:
  struct Question {
    QuestionSubject subject;
    std::vector<Request> requests;
  };
  std::deque<Question> questions_;
};

}  // namespace pravela::shell
