// fanjian: an always-on-top window for Chinese text. Drop files on it to list
// their names; Ctrl+T converts its text from traditional to simplified.

#include "window/Unit1.h"
#include "window/application.h"
#include "window/create_form.h"

int main(int argc, char** argv) {
  fanjian::Application application(argc, argv);
  std::unique_ptr<fanjian::TForm1> form = fanjian::CreateForm(fanjian::Form1);
  application.setMainWindow(form.get());
  form->show();
  return application.exec();
}
