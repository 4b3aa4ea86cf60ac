/* LicensesForm: the "License Agreements" window, one tab per component the program is built from,
 * each showing that component's licence text read from the program's resource archive.
 *
 * LicenseTab is one page: a read-only edit box with both scroll bars and no caret, filled from the
 * file its `sourceFile` names. A file that does not open leaves the page empty.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::app {

constexpr int licenseTabCount = 11;

/* The tabs in order: their texts and the resource files of their licences. */
struct LicenseSource {
  const char * tabText;
  const char * file;
};
extern const LicenseSource licenseSources[licenseTabCount];

struct LicenseTab : RuntimeClass<LicenseTab> {
  static constexpr ClassDeclaration declaration{"LicenseTab", "zovra::gui::controls::Tab", normalClass, publicAccess};
  struct Data {
    Instance * editBox; /* EditBox; one reference */
  };
  static inline PropertyRef<const char *> sourceFile{"sourceFile", "char *"};
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<LicenseTab> & c);
};

struct LicensesForm : RuntimeClass<LicensesForm> {
  static constexpr ClassDeclaration declaration{"LicensesForm", "zovra::gui::Window", normalClass, publicAccess};
  struct Data {
    Instance * tabControl;                /* one reference */
    Instance * label1, * label2;          /* one reference each */
    Instance * tabs[licenseTabCount];     /* LicenseTabs; one reference each */
    Instance * button;                    /* OK; one reference */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<LicensesForm> & c);
};

/* Registers LicenseTab and LicensesForm into `module` (after the runtime's controls). */
bool RegisterLicensesFormModule(Module * module);

}  // namespace zovra::app
