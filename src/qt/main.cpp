// fanjian: an always-on-top window for Chinese text. Drop files on it to list
// their names; Ctrl+T converts its text from traditional to simplified.
// Files named on the command line (a desktop entry's %F) are listed as a
// drop of them.

#include "app/command_words.h"
#include "qt/Unit1.h"
#include "qt/application.h"
#include "qt/create_form.h"
#include "qt/desktop_identity.h"
#include "qt/startup.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (const std::optional<int> status = fanjian::RunInformationOption(argc, argv)) return *status;
  if (const std::optional<std::string> failure = fanjian::ChoosePlatform(argc, argv)) {
    std::fprintf(stderr, "%s\n", failure->c_str());
    return 1;
  }
  std::optional<fanjian::DisplayFailureGuard> guard(std::in_place);
  fanjian::Application application(argc, argv);
  guard.reset();

  fanjian::SetDesktopIdentity();
  std::unique_ptr<fanjian::TForm1> form = fanjian::CreateForm(fanjian::Form1);
  application.setMainWindow(form.get());
  form->show();
  // What Qt left of the arguments: the files, "--" before names that begin
  // with '-'.
  QList<QByteArray> files;
  for (const std::string& file : fanjian::ParseWindowArguments(std::vector<std::string>(argv + 1, argv + argc)).files) {
    files.append(QByteArray(file.data(), static_cast<qsizetype>(file.size())));
  }
  if (!files.isEmpty()) form->WMDropFiles(files);
  return application.exec();
}
