// The start-up MAIN against a recording main window: the order of its steps, the pictures, the
// file chores, the floating bar, the opening action and the shut-down.
#include "launcher/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "company_register_file.h"
#include "installation_fixture.h"
#include "platform/os/share_lock.h"
#include "shared/mem_file.h"
#include "recording_window.h"

namespace launcher_test {
namespace {

using launcher::MAIN;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "false", "text:...", "number:...", "none" or "missing": enough to compare variables.
std::string describe(const std::optional<rt::MemValue>& v) {
    if (!v) return "missing";
    if (std::holds_alternative<bool>(*v)) return std::get<bool>(*v) ? "true" : "false";
    if (std::holds_alternative<std::string>(*v)) return "text:" + std::get<std::string>(*v);
    if (std::holds_alternative<rt::Number>(*v))
        return "number:" + std::to_string(std::get<rt::Number>(*v).value);
    if (std::holds_alternative<rt::NoValue>(*v)) return "none";
    return "other";
}

void installRemoteTools(const Installation& inst) {
    for (const char* f : {"AMMYY.EXE", "SHOWMYPC.EXE", "TEAMVIEW.EXE"}) inst.touch(f);
}

TEST(Startup, StepsInOrderForAPlainInstallation) {
    Installation inst;
    installRemoteTools(inst);
    inst.program("XAPY.EXE");
    writeCompanyRegister(inst.dir() / "BIL" / "CADEMP.DBF", {{"Solmarino Pescados"}});
    inst.ctx().config.set("contact", "phone", "(11) 5555-0100");
    inst.ctx().config.set("contact", "fax", "(11) 5555-0101");
    inst.ctx().config.set("contact", "email", "suporte@example.com.br");
    RecordingWindow window;

    MAIN(inst.ctx(), window);

    const std::vector<std::string> expected = {
        "loadIcon",
        "createWindow|Sistemas - Vordana Informática|",
        "messageBar|Vordana Informática - Fone: (11) 5555-0100 - Fax: (11) 5555-0101 - Email: "
        "suporte@example.com.br",
        "handCursor",
        "buttonBar|174x49",
        "addButton|CPAGAR",
        "addButton|REMOTO",
        "addButton|BACKUP",
        "addButton|TXTSOLMARINO",
        "addButton|ENCERRAR",
        "pictureDialog",
        "showMaximized",
        "eventLoop",
        "eventLoopEnded",
        "releaseButtonBar",
        "releaseIcon",
    };
    EXPECT_EQ(window.calls, expected);
    EXPECT_TRUE(inst.ui.calls.empty());
    rt::MemVars& vars = inst.ctx().vars;
    EXPECT_TRUE(vars.logical("LSOLMARINO"));
    EXPECT_FALSE(vars.logical("LKRIX"));
    EXPECT_FALSE(vars.logical("LBRENATO"));
    EXPECT_EQ(describe(vars.get("CDIRBKP")), "text:");
    EXPECT_EQ(std::get<rt::Number>(*vars.get("NSCREENWIDTH")).value, 1280);
    EXPECT_EQ(std::get<rt::Number>(*vars.get("NSCREENHEIGHT")).value, 800);
    EXPECT_EQ(describe(vars.get("OMAINIMAGE")), "false");
    EXPECT_FALSE(fs::exists(inst.dir() / "VELMORA.MEM"));
}

TEST(Startup, ContactLineWithoutSettings) {
    Installation inst;
    EXPECT_EQ(launcher::contactLine(inst.ctx()), "Vordana Informática - Fone:  - Fax:  - Email: ");
}

TEST(Startup, BrushAndWallpaper) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // relative to the installation; "../X" in its parent
        const char* brush;               // relative host path, "" for none
        const char* wallpaper;           // relative host path, "" for none
    };
    const Case cases[] = {
        {"no pictures", {}, "", ""},
        {"logo here and a wallpaper", {"LOGOEMP.BMP", "EMPRESA.BMP"}, "LOGOEMP.BMP", ""},
        {"logo only in the parent", {"../LOGOEMP.BMP", "EMPRESA.BMP", "VDWALL.BMP"}, "", ""},
        {"firm's wallpaper in the parent before VDWALL here",
         {"../EMPRESA.BMP", "VDWALL.BMP"},
         "",
         "../EMPRESA.BMP"},
        {"firm's wallpaper here before the parent's",
         {"EMPRESA.BMP", "../EMPRESA.BMP"},
         "",
         "EMPRESA.BMP"},
        {"VDWALL here", {"VDWALL.BMP", "../VDWALL.BMP"}, "", "VDWALL.BMP"},
        {"VDWALL in the parent", {"../VDWALL.BMP"}, "", "../VDWALL.BMP"},
        {"names in small letters", {"empresa.bmp"}, "", "empresa.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        for (const auto& f : c.files) inst.touch(f);
        RecordingWindow window;
        MAIN(inst.ctx(), window);
        const std::string brush =
            *c.brush ? fs::weakly_canonical(inst.dir() / c.brush).string() : "";
        EXPECT_EQ(window.calls[window.indexOf("createWindow")],
                  "createWindow|Sistemas - Vordana Informática|" + brush);
        if (*c.wallpaper) {
            const std::string picture = fs::weakly_canonical(inst.dir() / c.wallpaper).string();
            ASSERT_TRUE(window.called("wallpaper|"));
            EXPECT_EQ(window.calls[window.indexOf("wallpaper|")],
                      "wallpaper|" + picture + "|1280x800");
            // Drawn after the message bar, before the hand cursor and the bar.
            EXPECT_LT(window.indexOf("messageBar"), window.indexOf("wallpaper|"));
            EXPECT_LT(window.indexOf("wallpaper|"), window.indexOf("handCursor"));
            EXPECT_EQ(describe(inst.ctx().vars.get("OMAINIMAGE")), "none");
        } else {
            EXPECT_FALSE(window.called("wallpaper|"));
            EXPECT_EQ(describe(inst.ctx().vars.get("OMAINIMAGE")), "false");
        }
    }
}

TEST(Startup, UnreadableWallpaperDrawsNothing) {
    Installation inst;
    inst.touch("EMPRESA.BMP", "not a bitmap");
    RecordingWindow window;
    window.wallpaperReadable = false;
    MAIN(inst.ctx(), window);
    EXPECT_EQ(describe(inst.ctx().vars.get("OMAINIMAGE")), "false");
    EXPECT_TRUE(window.called("showMaximized"));
}

TEST(Startup, WallpaperRefreshFromVdmono) {
    struct Case {
        const char* what;
        const char* vdwall;  // nullptr: missing
        const char* expectedVdwall;
    };
    const Case cases[] = {
        {"missing VDWALL is made", nullptr, "mono picture"},
        {"VDWALL of another size is replaced", "old", "mono picture"},
        {"VDWALL of the same size is left", "same size!!!", "same size!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        inst.touch("VDMONO.BMP", "mono picture");
        if (c.vdwall) inst.touch("VDWALL.BMP", c.vdwall);
        RecordingWindow window;
        window.onCall = [&](const std::string& call) {
            // The wallpaper shown at this start is already the refreshed one.
            if (call.rfind("wallpaper|", 0) == 0) {
                EXPECT_EQ(slurp(inst.dir() / "VDWALL.BMP"), c.expectedVdwall);
            }
        };
        MAIN(inst.ctx(), window);
        EXPECT_TRUE(window.called("wallpaper|" + (inst.dir() / "VDWALL.BMP").string()));
        EXPECT_EQ(slurp(inst.dir() / "VDWALL.BMP"), c.expectedVdwall);

        // VELMORA.MEM holds the variables of that moment: the wallpaper not yet loaded.
        ASSERT_TRUE(fs::exists(inst.dir() / "VELMORA.MEM"));
        rt::MemVars read;
        rt::MemVars::Frame frame(read);
        ASSERT_TRUE(shared::MEMRESTORE({read, inst.ctx().errors, inst.ctx().os}, "VELMORA.MEM"));
        EXPECT_EQ(describe(read.get("OMAINIMAGE")), "false");
        EXPECT_EQ(describe(read.get("LKRIX")), "false");
        EXPECT_EQ(describe(read.get("CDIRBKP")), "text:");
        // Settings files keep ten characters of a name.
        ASSERT_TRUE(read.exists("NSCREENWID"));
        EXPECT_EQ(std::get<rt::Number>(*read.get("NSCREENWID")).value, 1280);
        EXPECT_EQ(read.visible().size(), 7u);
    }
}

TEST(Startup, VelmoraHoldsTheSevenPublicVariablesByteForByte) {
    using namespace std::string_literals;
    // One record: the name (cut to ten, zero-padded), the type letter + 128, length, decimals.
    auto record = [](const std::string& name, unsigned char type, unsigned char length,
                     const std::string& value) {
        std::string h(32, '\0');
        h.replace(0, name.size(), name);
        h[11] = char(type);
        h[16] = char(length);
        return h + value;
    };
    const std::string f = "\x00"s, t = "\x01"s;
    const std::string expected =
        record("CDIRBKP", 0xC3, 1, "\0"s) + record("LBRENATO", 0xCC, 1, f) +
        record("LKRIX", 0xCC, 1, t) + record("LSOLMARINO", 0xCC, 1, f) +
        record("NSCREENHEI", 0xCE, 10, "\0\0\0\0\0\0\x89\x40"s) +  // 800.0
        record("NSCREENWID", 0xCE, 10, "\0\0\0\0\0\0\x94\x40"s) +  // 1280.0
        record("OMAINIMAGE", 0xCC, 1, f) + "\x1A"s;

    Installation inst;
    writeCompanyRegister(inst.dir() / "BIL" / "CADEMP.DBF", {{"Pecas Krix"}});
    inst.touch("VDMONO.BMP", "mono");
    inst.touch("EMPRESA.BMP", "firm");  // a wallpaper loaded later is not in the file
    RecordingWindow window;
    MAIN(inst.ctx(), window);
    EXPECT_EQ(slurp(inst.dir() / "VELMORA.MEM"), expected);

    // Rewritten whole at every start while VDMONO.BMP exists.
    inst.touch("VELMORA.MEM", std::string(1000, 'z'));
    RecordingWindow again;
    MAIN(inst.ctx(), again);
    EXPECT_EQ(slurp(inst.dir() / "VELMORA.MEM"), expected);
}

TEST(Startup, FileChores) {
    Installation inst;
    inst.touch("DOSUSB1.EXE", "spare printer helper");
    inst.touch("BIL/XSHOP.EXE", "store front");
    RecordingWindow window;
    MAIN(inst.ctx(), window);
    EXPECT_EQ(slurp(inst.dir() / "DOSUSB.EXE"), "spare printer helper");
    EXPECT_EQ(slurp(inst.dir() / "XSHOP.EXE"), "store front");
    // The copied store-front program gets its button at this start.
    EXPECT_TRUE(window.called("addButton|SHOP"));
}

TEST(Startup, FileChoresLeaveExistingFiles) {
    Installation inst;
    inst.touch("DOSUSB1.EXE", "spare");
    inst.touch("dosusb.exe", "current");
    inst.touch("BIL/XSHOP.EXE", "new store front");
    inst.touch("xshop.exe", "installed store front");
    RecordingWindow window;
    MAIN(inst.ctx(), window);
    EXPECT_EQ(slurp(inst.dir() / "dosusb.exe"), "current");
    EXPECT_EQ(slurp(inst.dir() / "xshop.exe"), "installed store front");
    EXPECT_FALSE(fs::exists(inst.dir() / "DOSUSB.EXE"));
}

// An unpacker that logs its command line and leaves a module program behind.
void unpacker(const Installation& inst, int exitCode) {
    inst.touch("PKUNZIP.EXE", "#!/bin/sh\necho \"$*|$(pwd -P)\" >> '" + inst.logFile().string() +
                                  "'\nprintf 'x' > XEQP.EXE\nexit " + std::to_string(exitCode) +
                                  "\n");
    fs::permissions(inst.dir() / "PKUNZIP.EXE", fs::perms::owner_all);
}

TEST(Startup, RemoteArchiveUnpackedInsideTheWaitWindow) {
    struct Case {
        const char* what;
        bool unpacker;
        int exitCode;
        bool archiveKept;
    };
    const Case cases[] = {
        {"unpacked and deleted", true, 0, false},
        {"kept after a failed unpack", true, 3, true},
        {"kept without the unpacker", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        inst.touch("REMOTO.ZIP", "PK");
        if (c.unpacker) unpacker(inst, c.exitCode);
        bool barExistedDuringWait = false;
        RecordingWindow window;
        inst.ui.onWait = [&](const std::string&) {
            barExistedDuringWait = window.called("buttonBar") && !window.called("addButton");
        };
        MAIN(inst.ctx(), window);
        EXPECT_EQ(fs::exists(inst.dir() / "REMOTO.ZIP"), c.archiveKept);
        if (c.unpacker) {
            EXPECT_TRUE(barExistedDuringWait);
            const auto lines = inst.logLines(1);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], "REMOTO.ZIP -o|" + inst.dir().string());
            EXPECT_EQ(inst.ui.transcript().front(), "wait|Aguarde|Inciando...");
            // What the archive brought already counts for the buttons.
            EXPECT_TRUE(window.called("addButton|MAQUINAS"));
        } else {
            EXPECT_TRUE(inst.ui.callsOf("wait").empty());
        }
    }
}

TEST(Startup, BarFloatsAboveElevenButtons) {
    const std::vector<std::string> modules = {"XEQP.EXE", "XWKO.EXE", "XFRB.EXE", "XPUR.EXE",
                                              "XSTK.EXE", "XBIL.EXE", "XSVB.EXE", "XAPY.EXE",
                                              "XARC.EXE", "XBNK.EXE"};
    for (size_t count : {9u, 10u}) {
        SCOPED_TRACE(count);
        Installation inst;
        for (size_t i = 0; i < count; ++i) inst.touch(modules[i]);
        RecordingWindow window;
        MAIN(inst.ctx(), window);
        EXPECT_EQ(window.buttons.size(), count + 2);
        EXPECT_EQ(window.called("floatButtonBar"), count + 2 > 11);
        if (count + 2 > 11) {
            EXPECT_LT(window.indexOf("addButton|ENCERRAR"), window.indexOf("floatButtonBar"));
            EXPECT_LT(window.indexOf("floatButtonBar"), window.indexOf("showMaximized"));
        }
    }
}

TEST(Startup, HeldSourceOfACopyIsPassedOverSilently) {
    Installation inst;
    inst.touch("DOSUSB1.EXE", "spare");
    const int fd = ::open((inst.dir() / "DOSUSB1.EXE").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(os::acquireShareMode(fd, true), os::ShareResult::Ok);
    RecordingWindow window;
    MAIN(inst.ctx(), window);
    ::close(fd);
    EXPECT_FALSE(fs::exists(inst.dir() / "DOSUSB.EXE"));
    EXPECT_TRUE(inst.ui.callsOf("error").empty());
    EXPECT_TRUE(window.called("showMaximized"));
}

TEST(Startup, FailedCopyGoesToTheErrorDialog) {
    Installation inst;
    inst.touch("VDMONO.BMP", "mono");
    fs::create_directories(inst.dir() / "VDWALL.BMP");  // in the way of the copy
    inst.ui.errorAnswers = {rt::Ui::ErrorChoice::Retry, rt::Ui::ErrorChoice::Default};
    RecordingWindow window;
    MAIN(inst.ctx(), window);
    const auto errors = inst.ui.callsOf("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].error.canRetry);
    EXPECT_TRUE(errors[0].error.canDefault);
    EXPECT_TRUE(window.called("showMaximized"));
}

TEST(Startup, BatchFileRunsAndIsWaitedForBeforeTheWindowShows) {
    Installation inst;
    // The batch file's archiver line runs the installation's own ARJ.EXE, which takes its time.
    inst.touch("IMP.BAT", "@REM impressora\r\nARJ x PRN.ARJ -y\r\n");
    inst.touch("ARJ.EXE", "#!/bin/sh\nsleep 0.3\necho \"$*|$(pwd -P)\" > '" +
                              (inst.dir() / "imp.done").string() + "'\n");
    fs::permissions(inst.dir() / "ARJ.EXE", fs::perms::owner_all);
    RecordingWindow window;
    bool doneBeforeShow = false;
    window.onCall = [&](const std::string& call) {
        if (call == "showMaximized") doneBeforeShow = fs::exists(inst.dir() / "imp.done");
    };
    MAIN(inst.ctx(), window);
    EXPECT_TRUE(doneBeforeShow);
}

TEST(Startup, RemoteToolAlertBeforeTheWindowShows) {
    Installation inst;
    inst.touch("AMMYY.EXE");
    RecordingWindow window;
    size_t boxesBeforeShow = 0;
    window.onCall = [&](const std::string& call) {
        if (call == "showMaximized") boxesBeforeShow = inst.ui.calls.size();
    };
    MAIN(inst.ctx(), window);
    EXPECT_EQ(boxesBeforeShow, 1u);
    EXPECT_EQ(inst.ui.transcript().at(0).rfind("alert-box|Attention|if file(", 0), 0u);
}

TEST(Startup, PrinterHelperStartsWhenTheWindowOpens) {
    Installation inst;
    inst.program("dosusb.exe");
    RecordingWindow window;
    MAIN(inst.ctx(), window);
    const auto lines = inst.logLines(1);
    ASSERT_EQ(lines.size(), 1u);
    const Started s = parseLogLine(lines[0]);
    EXPECT_EQ(s.program, (inst.dir() / "dosusb.exe").string());
    EXPECT_EQ(s.cwd, inst.dir().string());
}

TEST(Startup, ButtonsActWhileTheLoopRuns) {
    Installation inst;
    inst.program("XEQP.EXE");
    RecordingWindow window;
    window.user = [&](RecordingWindow& w) {
        w.press("MAQUINAS");
        EXPECT_EQ(fs::current_path(), inst.dir());
        w.press("ENCERRAR");
    };
    MAIN(inst.ctx(), window);
    EXPECT_TRUE(window.closed);
    const auto lines = inst.logLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(parseLogLine(lines[0]).cwd, (inst.dir() / "EQP").string());
}

TEST(Startup, ShutDownClosesTheTables) {
    Installation inst;
    writeCompanyRegister(inst.dir() / "ARC" / "CADEMP.DBF", {{"X"}});
    RecordingWindow window;
    window.user = [&](RecordingWindow&) {
        ASSERT_NE(inst.ctx().db.use(".\\ARC\\CADEMP.DBF", "EMPRESAS"), nullptr);
    };
    window.onCall = [&](const std::string& call) {
        if (call == "releaseIcon") {
            EXPECT_TRUE(inst.ctx().db.aliases().empty());
        }
    };
    MAIN(inst.ctx(), window);
    EXPECT_EQ(window.calls.back(), "releaseIcon");
}

TEST(Startup, ProgramEndInsideTheLoopSkipsTheShutDown) {
    Installation inst;
    RecordingWindow window;
    window.user = [](RecordingWindow&) { throw rt::ProgramExit("quit"); };
    EXPECT_THROW(MAIN(inst.ctx(), window), rt::ProgramExit);
    EXPECT_FALSE(window.called("releaseButtonBar"));
}

TEST(Startup, DamagedRegisterReportedAndStartUpGoesOn) {
    Installation inst;
    inst.touch("BIL/CADEMP.DBF", "damaged");
    inst.ui.errorAnswers = {rt::Ui::ErrorChoice::Default, rt::Ui::ErrorChoice::Default};
    RecordingWindow window;
    MAIN(inst.ctx(), window);
    EXPECT_FALSE(inst.ui.callsOf("error").empty());
    EXPECT_TRUE(window.called("showMaximized"));
    EXPECT_FALSE(inst.ctx().vars.logical("LKRIX"));
}

}  // namespace
}  // namespace launcher_test
