#pragma once
// The network-error flag: set when an open is refused because another process holds the file
// (or access is denied), when an append cannot lock its record, and when a file copy finds its
// source held elsewhere. Cleared at the start of each open and append.
namespace rt {

struct NetworkError {
    bool flag = false;
    void clear() { flag = false; }
    void set() { flag = true; }
};

}  // namespace rt
