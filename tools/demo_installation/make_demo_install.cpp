// make_demo_install <installation folder> [company name]
// Writes what the demo installation needs besides its module programs: the company register
// .\BIL\CADEMP.DBF through the table engine, and the firm's wallpaper EMPRESA.BMP.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <filesystem>
#include <iostream>

#include "console_ui.h"
#include "platform/dbf/work_areas.h"
#include "platform/os/drive_table.h"
#include "platform/os/system.h"
#include "platform/runtime/config.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/network_error.h"

namespace {

void writeRegister(const std::filesystem::path& installation, const std::string& company) {
    std::filesystem::create_directories(installation / "BIL");
    std::filesystem::current_path(installation);
    rt::NetworkError netErr;
    os::DriveTable drives = os::DriveTable::fromConfig(rt::Config::load(rt::Config::defaultPath()));
    os::System system(drives, netErr);
    demo::ConsoleUi ui;
    rt::ErrorHandler errors(ui);
    dbf::WorkAreas db(system, errors, netErr);
    db.create(
        ".\\BIL\\CADEMP.DBF",
        {{"CODIGO", 'C', 3, 0}, {"NOME", 'C', 40, 0}, {"CIDADE", 'C', 25, 0}, {"UF", 'C', 2, 0}});
    dbf::Table* emp = db.use(".\\BIL\\CADEMP.DBF", "EMP", true);
    if (!emp) throw std::runtime_error("CADEMP.DBF could not be opened");
    emp->appendBlank();
    emp->replace("CODIGO", "001");
    emp->replace("NOME", company);
    emp->replace("CIDADE", "SAO PAULO");
    emp->replace("UF", "SP");
    db.closeAll();
}

void writeWallpaper(const std::filesystem::path& file, const QString& company) {
    QImage image(1024, 640, QImage::Format_RGB888);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(40, 70, 140));
    sky.setColorAt(1, QColor(170, 190, 220));
    p.fillRect(image.rect(), sky);
    // The name right of where the button bar covers the picture, as large as it fits.
    const QRect area = image.rect().adjusted(170, 0, -30, 0);
    QFont font("DejaVu Sans");
    font.setItalic(true);
    font.setBold(true);
    for (int size = 44; size > 10; size -= 2) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(company) <= area.width()) break;
    }
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    p.drawText(area, Qt::AlignCenter, company);
    p.end();
    if (!image.save(QString::fromStdString(file.string()), "BMP"))
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "uso: make_demo_install <pasta da instalação> [nome da empresa]\n";
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::filesystem::path installation = std::filesystem::absolute(argv[1]);
    const std::string company = argc > 2 ? argv[2] : "COMERCIAL DEMONSTRACAO LTDA";
    try {
        writeRegister(installation, company);
        writeWallpaper(installation / "EMPRESA.BMP", QString::fromStdString(company));
    } catch (const std::exception& e) {
        std::cerr << "make_demo_install: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
