#pragma once
// A main window for the start-up's tests: records every call in order, keeps the buttons'
// actions so that a test can press them, and runs a scripted "user" as its event loop.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/main_window_port.h"

namespace launcher_test {

class RecordingWindow : public launcher::MainWindowPort {
  public:
    int width = 1280;
    int height = 800;
    bool wallpaperReadable = true;
    std::vector<std::string> calls;  // "createWindow|title|brush", "addButton|BACKUP", ...
    std::vector<launcher::ButtonRow> buttons;
    std::vector<std::function<void()>> presses;
    bool closed = false;
    // Runs as the event loop (the user at work); by default the loop ends at once.
    std::function<void(RecordingWindow&)> user;
    // Runs when a call of that name is recorded (to look at the installation at that moment).
    std::function<void(const std::string& call)> onCall;

    void press(const std::string& picture);
    bool called(const std::string& prefix) const;
    size_t indexOf(const std::string& prefix) const;  // position of the first such call

    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    void loadIcon() override { record("loadIcon"); }
    void createWindow(const std::string& title, const std::string& brush) override {
        record("createWindow|" + title + "|" + canonical(brush));
    }
    void setMessageBar(const std::string& contact) override { record("messageBar|" + contact); }
    bool setWallpaper(const std::string& picture, int w, int h) override {
        record("wallpaper|" + canonical(picture) + "|" + std::to_string(w) + "x" +
               std::to_string(h));
        return wallpaperReadable;
    }
    void setHandCursor() override { record("handCursor"); }
    void createButtonBar(int w, int h) override {
        record("buttonBar|" + std::to_string(w) + "x" + std::to_string(h));
    }
    void addButton(const launcher::ButtonRow& row, std::function<void()> action) override {
        record("addButton|" + row.picture);
        buttons.push_back(row);
        presses.push_back(std::move(action));
    }
    void floatButtonBar() override { record("floatButtonBar"); }
    void definePictureDialog() override { record("pictureDialog"); }
    void showMaximized(std::function<void()> onOpen) override {
        record("showMaximized");
        onOpen();
    }
    void runEventLoop() override {
        record("eventLoop");
        if (user) user(*this);
        record("eventLoopEnded");
    }
    void closeWindow() override {
        record("closeWindow");
        closed = true;
    }
    void releaseButtonBar() override { record("releaseButtonBar"); }
    void releaseIcon() override { record("releaseIcon"); }

  private:
    // Host paths as the file system resolves them ("a/inst/../X" is "a/X").
    static std::string canonical(const std::string& path) {
        return path.empty() ? path : std::filesystem::weakly_canonical(path).string();
    }
    void record(const std::string& call) {
        calls.push_back(call);
        if (onCall) onCall(call);
    }
};

}  // namespace launcher_test
