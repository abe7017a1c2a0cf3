#include "message_boxes.h"

#include "box_dialog.h"
#include "error_report.h"

namespace tonquil {

QString BoxCaption() { return QString::fromStdString(ApplicationTitle()); }

void ShowInformation(const QString& text) {
  BoxDialog box({.caption = BoxCaption(),
                 .text = text,
                 .icon = BoxIcon::Information,
                 .buttons = {QStringLiteral("&OK")},
                 .defaultButton = 0,
                 .escapeAnswer = 0,
                 .closeAnswer = 0,
                 .role = QStringLiteral("information")});
  box.Run();
}

Answer AskQuestion(const QString& text, const QString& caption) {
  enum { kYes, kNo };
  BoxDialog box({.caption = caption,
                 .text = text,
                 .icon = BoxIcon::Question,
                 .buttons = {QStringLiteral("&Yes"), QStringLiteral("&No")},
                 .defaultButton = kYes,
                 .escapeAnswer = kNo,
                 .closeAnswer = kNoAnswer,
                 .role = QStringLiteral("question")});
  switch (box.Run()) {
    case kYes:
      return Answer::Yes;
    case kNo:
      return Answer::No;
    default:
      return Answer::None;
  }
}

bool AskToIgnoreError(const QString& text) {
  enum { kOk, kCancel };
  BoxDialog box({.caption = BoxCaption(),
                 .text = text,
                 .icon = BoxIcon::Error,
                 .buttons = {QStringLiteral("&OK"), QStringLiteral("Cancel")},
                 .defaultButton = kOk,
                 .escapeAnswer = kCancel,
                 .closeAnswer = kCancel,
                 .role = QStringLiteral("error-report")});
  return box.Run() == kOk;
}

}  // namespace tonquil
