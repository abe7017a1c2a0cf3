#include "ui/form_handlers.h"

#include "convert/convert_picture.h"
#include "convert/fatal_errors.h"
#include "convert/gray_table.h"
#include "platform/file_exists.h"
#include "ui/message_boxes.h"
#include "ui/program_end.h"

bool ImageLoaded = false;

namespace tonquil {

void FormCreate() { ImageLoaded = false; }

// The window's texts here and in convert/fatal_errors.h are kept as the program has always shown
// them, spelling included.
void OpenClick(FormControls& form) {
  std::string fileName;
  if (!form.RunOpenDialog(fileName)) return;
  try {
    form.LoadIntoImage(fileName);
    ImageLoaded = true;
  } catch (...) {
    ShowInformation("Unsupported image format");
  }
}

void RunClick(FormControls& form) {
  if (!ImageLoaded) {
    ShowInformation("No image loaded");
    return;
  }
  GrayLevels levels;
  try {
    levels = LoadGrayTable();
  } catch (const FatalError& error) {
    ShowInformation(error.what());
    EndProgram(0);
  }
  const std::string outputName = OutputNameFromText(form.OutputText());
  // Anything but Yes, the close box included, writes nothing.
  if (IsExistingFile(outputName) &&
      AskQuestion("Overwrite the exsiting file?", "Confirmation") != Answer::Yes) {
    return;
  }
  try {
    ConvertPicture(form.ImagePixels(), levels, outputName);
  } catch (const OutputOpenError& error) {
    ShowInformation(error.what());
    EndProgram(0);
  } catch (...) {
    // Rows painted before a failed write show gray behind the error report.
    form.RepaintImage();
    throw;
  }
  form.RepaintImage();
  ShowInformation("Converted successfully");
  form.CloseForm();
}

}  // namespace tonquil
