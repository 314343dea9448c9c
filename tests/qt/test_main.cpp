// Runs the window's test classes inside the program's own application object.
#include "qt/application.h"

#include "window_fixture.h"

int main(int argc, char** argv) {
  fanjian::Application application(argc, argv);
  int failures = 0;
  for (auto& run : fanjian::testing::TestClasses()) failures += run(argc, argv);
  return failures == 0 ? 0 : 1;
}
