#include "mem_vars.h"

#include "code_page.h"

namespace rt {

std::string MemVars::key(const std::string& name) {
    return upperAscii(name);
}

void MemVars::setPublic(const std::string& name, MemValue value) {
    public_[key(name)] = std::move(value);
}

void MemVars::setPrivate(const std::string& name, MemValue value) {
    if (frames_.empty()) {
        // Outside every operation there is no frame to own it; the run itself owns it.
        public_[key(name)] = std::move(value);
        return;
    }
    frames_.back()[key(name)] = std::move(value);
}

void MemVars::assign(const std::string& name, MemValue value) {
    const std::string k = key(name);
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        auto it = frame->find(k);
        if (it != frame->end()) {
            it->second = std::move(value);
            return;
        }
    }
    auto it = public_.find(k);
    if (it != public_.end()) {
        it->second = std::move(value);
        return;
    }
    setPrivate(k, std::move(value));
}

bool MemVars::exists(const std::string& name) const {
    return get(name).has_value();
}

std::optional<MemValue> MemVars::get(const std::string& name) const {
    const std::string k = key(name);
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        auto it = frame->find(k);
        if (it != frame->end()) return it->second;
    }
    auto it = public_.find(k);
    if (it != public_.end()) return it->second;
    return std::nullopt;
}

std::string MemVars::text(const std::string& name) const {
    auto v = get(name);
    if (v)
        if (auto* s = std::get_if<std::string>(&*v)) return *s;
    return {};
}

bool MemVars::logical(const std::string& name) const {
    auto v = get(name);
    if (v)
        if (auto* b = std::get_if<bool>(&*v)) return *b;
    return false;
}

std::vector<std::pair<std::string, MemValue>> MemVars::visible() const {
    // std::map orders std::string keys by unsigned byte values, which is the order the
    // settings files are written in.
    std::map<std::string, const MemValue*> merged;
    for (const auto& [name, value] : public_) merged[name] = &value;
    for (const auto& frame : frames_)
        for (const auto& [name, value] : frame) merged[name] = &value;
    std::vector<std::pair<std::string, MemValue>> out;
    out.reserve(merged.size());
    for (const auto& [name, value] : merged) out.emplace_back(name, *value);
    return out;
}

void MemVars::pushFrame() {
    frames_.emplace_back();
}

void MemVars::popFrame() {
    if (!frames_.empty()) frames_.pop_back();
}

}  // namespace rt
