#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

#include "shell/save_body.hpp"

// Receives save bodies that the page posts to its own URL scheme: checks
// where they come from, reads them without blocking the main loop into a
// buffer kept across saves, and answers with the handler's JSON once the
// handler has it. Requests are served one at a time in the order they
// arrived, each after the one before was answered, so saves are stored in
// the order the page made them. Main thread.
namespace nivra::shell {

class SaveBodyScheme {
  public:
    SaveBodyScheme(SaveBodyHandler handler, std::string_view page_origin);
    ~SaveBodyScheme();
    SaveBodyScheme(const SaveBodyScheme&) = delete;
    SaveBodyScheme& operator=(const SaveBodyScheme&) = delete;

    // Takes a request for the save path from the scheme handler.
    void accept(WebKitURISchemeRequest* request) noexcept;

  private:
    struct Queue;
    std::shared_ptr<Queue> queue_;
};

}  // namespace nivra::shell
