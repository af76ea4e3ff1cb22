/*
 * Stacks the key saver on the script player, or straight on the bottom host without a script.
 * Saving starts at construction; finish() ends the script before the saver and keeps the text,
 * which saved_keys() returns from then on.
 */
#include "host/web/page_layers.h"

namespace host {

namespace {

pc::Host& scripted_or(pc::Host& bottom, const std::unique_ptr<KeyScriptHost>& scripted) {
    return scripted ? static_cast<pc::Host&>(*scripted) : bottom;
}

std::unique_ptr<KeyScriptHost> script_layer(pc::Host& bottom, const KeyScript* script) {
    // An empty script counts as none, so no layer is made.
    if (script == nullptr || script->empty()) return nullptr;
    return std::make_unique<KeyScriptHost>(bottom, *script);
}

}  // namespace

std::string saved_keys_file(const std::string& command) {
    return command + "-run.keys";
}

// scripted_ must stay declared before saving_, whose initialiser reads it.
PageLayers::PageLayers(pc::Host& bottom, const KeyScript* script, const std::string& command)
    : scripted_(script_layer(bottom, script)), saving_(scripted_or(bottom, scripted_)) {
    saving_.start_in_memory(command, saved_keys_file(command));
}

void PageLayers::finish(bool program_returned) {
    // Later calls change nothing: the first program_returned stands.
    if (ended_) return;
    ended_ = true;
    if (scripted_) scripted_->finish();
    if (!program_returned) saving_.ended_from_outside();
    std::string why;
    saving_.finish(why);  // into memory: nothing to fail
    finished_ = saving_.script_so_far();
}

std::string PageLayers::saved_keys() const {
    return ended_ ? finished_ : saving_.script_so_far();
}

}  // namespace host
