#pragma once
// The pictures of the start-up: the refresh of VDWALL.BMP from VDMONO.BMP (with the snapshot
// VELMORA.MEM of every memory variable), and which wallpaper, if any, is drawn.
#include <string>

struct Context;

namespace launcher {

// When VDMONO.BMP exists: saves every memory variable to VELMORA.MEM, then copies VDMONO.BMP
// over VDWALL.BMP when that is missing or of another size.
void refreshWallpaperFiles(Context& ctx);

// The wallpaper to draw, as a system path ("EMPRESA.BMP", "..\VDWALL.BMP"), or "" when
// LOGOEMP.BMP exists here or in the parent directory, or no wallpaper is found.
std::string chooseWallpaper(const Context& ctx);

}  // namespace launcher
