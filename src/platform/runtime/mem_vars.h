#pragma once
// The registry of memory variables: public variables for the whole run and private frames,
// one per running operation, whose variables hide older ones of the same name. Names are
// compared without regard to case and held in capitals.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mem_value.h"

namespace rt {

class MemVars {
public:
    // Declares (or resets) a public variable.
    void setPublic(const std::string& name, MemValue value);
    // Assigns to the visible variable of that name; creates a private one in the innermost
    // frame (or a public one when no frame is open) when none exists.
    void assign(const std::string& name, MemValue value);
    // Creates a private variable in the innermost frame (hiding older ones).
    void setPrivate(const std::string& name, MemValue value);

    bool exists(const std::string& name) const;
    std::optional<MemValue> get(const std::string& name) const;  // the visible variable
    std::string text(const std::string& name) const;            // "" unless a text
    bool logical(const std::string& name) const;                // false unless a logical

    // Every visible variable (the most recent per name), ordered by the bytes of the name.
    std::vector<std::pair<std::string, MemValue>> visible() const;

    void pushFrame();
    void popFrame();

    // RAII frame for one operation's private variables.
    class Frame {
    public:
        explicit Frame(MemVars& vars) : vars_(vars) { vars_.pushFrame(); }
        ~Frame() { vars_.popFrame(); }
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
    private:
        MemVars& vars_;
    };

private:
    static std::string key(const std::string& name);
    std::map<std::string, MemValue> public_;
    std::vector<std::map<std::string, MemValue>> frames_;
};

}  // namespace rt
