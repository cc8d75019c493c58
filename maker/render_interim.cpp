// The render needs the container's frame import; until it is merged a render
// reports that it is not available.
#include "maker/main_form.h"
#include "platform/exceptions.h"
namespace tabulon {
void TForm1::ToolbarButton973Click() { KeepRendering = false; }
bool TForm1::RenderAnimation() { throw platform::Exception("Rendering is not available in this build"); }
void TForm1::SaveRenderedGIF(const std::string&) { throw platform::Exception("Rendering is not available in this build"); }
void TForm1::tbRenderClick() { RenderAnimation(); }
}  // namespace tabulon
