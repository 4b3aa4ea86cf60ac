/* DICOMConfig: the modal "DICOM Configuration" dialog, and the command that runs it.
 *
 * The dialog edits a copy of the settings; OK stores them back, restarts the image queue and the
 * listener with them and writes the settings file. Its C-Echo button tests the values as typed,
 * confirmed or not. A port outside 1-65535 is never tried: the box says so. OK refuses, with a box
 * naming the field, a port or an AE title the program cannot use (settingsValues.h).
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::app {

struct DICOMConfig : RuntimeClass<DICOMConfig> {
  static constexpr ClassDeclaration declaration{"DICOMConfig", "zovra::gui::Window", normalClass, privateAccess};
  /* ORDER DICOMConfig members: the two port values, then the controls in tab order. */
  struct Data {
    int32_t portValue;
    int32_t thisPortValue;
    Instance * pacsHeading;
    Instance * pacsAddressLabel;
    Instance * pacsAddressBox;
    Instance * pacsPortLabel;
    Instance * pacsPortBox;
    Instance * pacsAETitleLabel;
    Instance * pacsAETitleBox;
    Instance * echoButton;
    Instance * ownHeading;
    Instance * thisAddressLabel;
    Instance * thisAddressBox;
    Instance * thisPortLabel;
    Instance * thisPortBox;
    Instance * thisAETitleLabel;
    Instance * thisAETitleBox;
    Instance * useCircumflexBox;
    Instance * okButton;
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DICOMConfig> & c);
};

/* The command's steps: the dialog filled from `settings`; stored back after OK (queue and
   listener restarted, the file written, each failure shown in a box). */
void LoadDICOMConfig(Instance * dialog);
void ApplyDICOMConfig(Instance * dialog);
/* The whole command: fill, run (RunDialog), apply on OK. */
void RunDICOMConfiguration();

/* Restarts the listener on the settings' own port and AE title; a failure shows "Error listening
   on port <n>". False when it does not listen. */
bool RestartListener();
/* The image queue's start when the program starts: only over settings the program can use. Over
   others (a first run's dialog cancelled over the values the start named) it stays stopped, and
   a line of the log names them; so does the listener, which the start leaves stopped over them.
   False when it did not start so. */
bool StartQueueOverUsableSettings();
/* The C-Echo test with the dialog's values; titles OK would refuse are refused the same way, and so
   are defaults still standing in for values the start could not read (FilledInForUnread). */
void EchoTest(Instance * dialog);

}  // namespace zovra::app
