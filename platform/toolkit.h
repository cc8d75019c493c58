#pragma once
// What the window toolkit lends the core: its event loop, the system clipboard and the picture
// formats it decodes (icons, JPEG, PNG and SVG join BMP in the picture loader).

namespace platform {

// Called once at start-up by every program that runs the toolkit; later calls change nothing.
void InstallToolkit();

}  // namespace platform
