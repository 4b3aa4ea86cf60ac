/* The default OperatorSeam: boxes and lines to standard output, until windows take them over. */
#include "dicom/operatorSeam.h"

#include <cstdarg>
#include <cstdio>

#include "system/translations.h"

namespace zovra::dicom {

void OperatorSeam::ShowMessage(const char * caption, const char * text, bool) { printf("[%s] %s\n", caption, text); }

void OperatorSeam::Print(const char * text) {
  fputs(text, stdout);
  fflush(stdout);
}

static OperatorSeam defaultSeam;
static OperatorSeam * current = &defaultSeam;

OperatorSeam & Operator() { return *current; }

OperatorSeam * SetOperatorSeam(OperatorSeam * seam) {
  OperatorSeam * old = current;
  current = seam ? seam : &defaultSeam;
  return old;
}

/* The module that registered the services, remembered by their register function. */
/* A class the services' module had registered when it named itself: the registry keeps a class's
   `module` right when the application object moves (the program's Application evolving into a
   GuiApplication), where a pointer to the module kept here would be left behind. */
static Class * servicesClass = nullptr;

void SetTranslationModule(Module * module) {
  servicesClass = module ? static_cast<Class *>(module->module.classes.last) : nullptr;
}

const char * TranslatedText(const char * text) {
  Module * module = servicesClass ? servicesClass->module : nullptr;
  Module * app = module ? module->module.application : nullptr;
  return GetTranslatedString(app, text, nullptr);
}

void ShowTranslatedMessage(const char * caption, const char * text, bool wait) {
  current->ShowMessage(TranslatedText(caption), TranslatedText(text), wait);
}

void OperatorPrintf(const char * format, ...) {
  char line[1025];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  current->Print(line);
}

}  // namespace zovra::dicom
