#pragma once

// The screen constants the whole pipeline shares: p, the screen's pixels per
// inch, and k = p / 72, its pixels per point. There is no screen object on a
// headless Linux host, so p is a setting that starts at 96 (the X11 and
// GDI default) and is meant to be changed, if at all, once at start-up
// before any writer or formatter exists.
namespace orv {

int ScreenPixelsPerInch();
double PixelsPerPoint();
void SetScreenPixelsPerInch(int pixelsPerInch);

}  // namespace orv
