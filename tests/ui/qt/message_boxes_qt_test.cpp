// What only Qt's boxes have: modality as Qt keeps it, and the X11 window role by which the
// end-to-end tests tell the boxes apart.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/ui/qt/modal_driver.h"
#include "ui/message_boxes.h"

namespace {

TEST(MessageBoxesQt, ModalWithTheirRole) {
  const struct {
    const char* role;
    std::function<void()> show;
  } cases[] = {
      {"information", [] { tonquil::ShowInformation("Converted successfully"); }},
      {"question", [] { tonquil::AskQuestion("Overwrite the exsiting file?", "Confirmation"); }},
      {"error-report", [] { tonquil::AskToIgnoreError("Disk Full."); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    ModalDriver driver;
    driver.Then(CloseBox());
    c.show();
    ASSERT_EQ(driver.Seen().size(), 1);
    EXPECT_EQ(driver.Seen()[0].role.toStdString(), c.role);
    EXPECT_TRUE(driver.Seen()[0].modal);
  }
}

}  // namespace
