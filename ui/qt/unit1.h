#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "ui/form_handlers.h"
#include "ui/qt/close_request_filter.h"
#include "ui_unit1.h"

class OpenFileDialog;
class QCheckBox;

// The main window. Its controls come from the form unit1.ui (Edit1, Label1, Open, Run, Image1);
// Qt binds the on_<control>_<signal> slots to the controls by name when the form is set up.
class TForm1 : public QWidget, public Ui::TForm1, private tonquil::FormControls {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  void setVisible(bool visible) override;

  void FormCreate();
  void OpenClick();
  void RunClick();

  OpenFileDialog* OpenDialog1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void on_Open_clicked();
  void on_Run_clicked();

 private:
  bool RunOpenDialog(std::string& fileName) override;
  void LoadIntoImage(const std::string& fileName) override;
  tonquil::PixelView ImagePixels() override;
  void RepaintImage() override;
  std::string OutputText() override;
  void CloseForm() override;

  QCheckBox* readOnlyCheck_;
  std::unique_ptr<CloseRequestFilter> closeRequestFilter_;
};

extern TForm1* Form1;
