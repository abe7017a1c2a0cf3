#pragma once

#include <string>

#include "base/pixel_view.h"

// True from the first picture that OpenClick loaded on; false until then.
extern bool ImageLoaded;

namespace tonquil {

// What the handlers need of a window's toolkit. Each window implements it over its own controls,
// so that the handlers' steps exist once for both.
class FormControls {
 public:
  // The open dialog with its remembered settings. False when it was cancelled or could not be
  // shown; otherwise `fileName` is the full name chosen, in UTF-8.
  virtual bool RunOpenDialog(std::string& fileName) = 0;
  // Loads the picture into Image1 and shows it; throws on any failure, leaving Image1 as it was.
  virtual void LoadIntoImage(const std::string& fileName) = 0;
  // Image1's pixels, which the conversion repaints in place.
  virtual PixelView ImagePixels() = 0;
  // Marks Image1 for painting: the window paints it when it next handles its messages.
  virtual void RepaintImage() = 0;
  // Edit1's text in UTF-8.
  virtual std::string OutputText() = 0;
  // The main window's close request.
  virtual void CloseForm() = 0;

 protected:
  ~FormControls() = default;
};

void FormCreate();
void OpenClick(FormControls& form);
void RunClick(FormControls& form);

}  // namespace tonquil
