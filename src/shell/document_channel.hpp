#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "shell/document_channel_config.hpp"
#include "shell/save_body.hpp"

// The window's end of the document channel: the web-process extension
// (src/extension) asks for the document and hands over save bodies as user
// messages carrying sealed memory files. Loads go where the bridge's
// `load_data` goes and are answered with the text in a new sealed memory
// file; save bodies go to the same handler as those posted to the app's
// scheme, read straight from the page's memory. Main thread.
namespace nivra::shell {

class DocumentChannel {
  public:
    DocumentChannel(DocumentLoad load, SaveBodyHandler save, std::string page_origin);

    // Connects to the view's user messages; the channel outlives the view.
    void serve(WebKitWebView* view);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// Has the web context load the extension, given the token and the origin
// of the only page it serves.
void load_extension(WebKitWebContext* context, const DocumentChannelConfig& config,
                    std::string_view page_origin);

}  // namespace nivra::shell
