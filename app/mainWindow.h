/* Sheetrelay: the program's main window, "Sheet Relay".
 *
 * Its creation loads the settings, starts the listener, runs the configuration dialog on a first
 * run and starts the image queue; its destruction stops the queue and writes the settings. The
 * menu bar carries the configuration, Load, Save, Exit and About commands.
 *
 * The form: the patient's and the study's fields on the left, the page preview on the right, the
 * command buttons between them and the queue's log at the bottom. Its data boxes edit the
 * window's own members (birth date, study date and time) through the field types.
 */
#pragma once

#include "object/form/runtime.h"
#include "system/date.h"
#include "system/dateTime.h"

namespace zovra::app {

struct QueueStatusLog;

/* The window's client size and its place: centred on the desktop, 3 pixels right, 30 up. */
constexpr int MAIN_CLIENT_WIDTH = 780;
constexpr int MAIN_CLIENT_HEIGHT = 424;

struct Sheetrelay : RuntimeClass<Sheetrelay> {
  static constexpr ClassDeclaration declaration{"Sheetrelay", "zovra::gui::Window", normalClass, privateAccess};
  /* ORDER Sheetrelay members: the menus, the window's data, then the controls in tab order (each
     field's label just after it). Every instance member holds one reference. */
  struct Data {
    Instance * fileMenu;
    Instance * dicomConfigItem;
    Instance * loadItem;
    Instance * saveItem;
    Instance * exitItem;
    Instance * helpMenu;
    Instance * aboutItem;

    Instance * images;            /* List<zovra::gfx::Bitmap>: the pages to send, in order */
    Instance * scanner;           /* WiaItem, or null */
    char * studyUID;              /* a looked-up or last study's UID, or null; owned */
    char * chosenPatient;         /* PatientShown when studyUID was set; owned */
    int32_t bdYear;               /* NonZero */
    int32_t bdMonth;              /* MonthInt, 1-based */
    int32_t bdDay;                /* DayInt */
    zovra::sys::Date studyDate;   /* year 0: none */
    zovra::sys::DateTime studyTime; /* TimeOnly: day 0 means none */
    Instance * lastStudy;         /* StudyInfo queued last in this run, or null */
    int32_t currentImage;         /* the page the preview shows */
    QueueStatusLog * windowLog;   /* queueLog as the queue's log while the window exists; owned */

    Instance * birthDateHeading;
    Instance * lastNameBox;
    Instance * lastNameLabel;
    Instance * firstNameBox;
    Instance * firstNameLabel;
    Instance * middleNameBox;
    Instance * middleNameLabel;
    Instance * patientIDBox;
    Instance * patientIDLabel;
    Instance * bdMonthBox;
    Instance * bdMonthLabel;
    Instance * bdDayBox;
    Instance * bdDayLabel;
    Instance * bdYearBox;
    Instance * bdYearLabel;
    Instance * sexBox;
    Instance * sexLabel;
    Instance * accessionNumberBox;
    Instance * accessionNumberLabel;
    Instance * studyDateBox;
    Instance * studyDateLabel;
    Instance * studyTimeBox;
    Instance * studyTimeLabel;
    Instance * modalityBox;
    Instance * modalityLabel;
    Instance * descriptionBox;
    Instance * descriptionLabel;
    Instance * preview;
    Instance * previousImageButton;
    Instance * pageLabel;
    Instance * nextImageButton;
    Instance * deleteImageButton;
    Instance * clearImagesButton;
    Instance * lastStudyButton;
    Instance * loadButton;
    Instance * saveButton;
    Instance * lookUpButton;
    Instance * clearButton;
    Instance * scanButton;
    Instance * sendButton;
    Instance * queueLog;
    Instance * queueLogLabel;
    Instance * cancelStudyButton;
    Instance * cancelAllButton;
  };

  /* The commands of the buttons and menu items, run on the main window. The page, Load, Save,
     Scan, Send, cancel and look-up ones are in mainWindowCommands.cpp. */
  static void OnLoad(Instance * self);
  static void OnSave(Instance * self);
  static void OnScan(Instance * self);
  static void OnSend(Instance * self);
  static void OnLookUp(Instance * self);
  static void OnPreviousImage(Instance * self);
  static void OnNextImage(Instance * self);
  static void OnDeleteImage(Instance * self);
  static void OnClearImages(Instance * self);
  static void OnPreviewClicked(Instance * self);
  static void OnCancelStudy(Instance * self);
  static void OnCancelAll(Instance * self);
  /* Once created: the preview, the scanner (found without asking) and the last name active. */
  static void ShowForOperator(Instance * self);
  /* The window may close: not while a scan's transfer runs. */
  static bool MayClose(Instance * self);
  /* "Clear": empties the patient and study fields (the pages stay). */
  static void OnClear(Instance * self);
  /* "Last Study": the form shows `lastStudy` again, its UID included; nothing without one. */
  static void OnLastStudy(Instance * self);
  /* The study of `uid` (a look-up's or the last one) is the form's, for the patient the form shows
     now: editing that patient lets go of it. An invalid UID, or none, chooses no study. */
  static void ChooseStudy(Instance * self, const char * uid);
  /* The values typed into the date and time boxes still being edited, read as leaving them does
     (formFields.cpp): the name of the first field whose text its type or the form refuses (its box
     keeps the text), null when every one was read. */
  static const char * ReadTypedValues(Instance * self);
  /* No study is chosen: Send makes a new one. */
  static void ForgetStudy(Instance * self);

  /* The form as a study record: `info`'s members replaced by the form's values (texts copied); the
     chosen study's UID only while the form shows the patient it was chosen for. */
  static void FormToStudyInfo(Instance * self, Instance * info);
  /* The record shown in the form, as a chosen study is (formFields.cpp): a modality or a sex no
     row has shows none. */
  static void StudyInfoToForm(Instance * self, Instance * info);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Sheetrelay> & c);
};

/* AboutSheetrelay: the About box, with the product's name and version, its logo and the way to
   the licence texts. */
struct AboutSheetrelay : RuntimeClass<AboutSheetrelay> {
  static constexpr ClassDeclaration declaration{"AboutSheetrelay", "zovra::gui::Window", normalClass, privateAccess};
  struct Data {
    Instance * title;
    Instance * logo;
    Instance * webLink;
    Instance * licensesButton;
    Instance * okButton;
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<AboutSheetrelay> & c);
};

/* The product's web address: none, so the logo and the link open nothing. */
constexpr const char * PRODUCT_WEB_ADDRESS = "";

/* The menu commands, as their items run them on the main window. */
bool Sheetrelay_DICOMConfigSelected(Instance * self, Instance * item, uint32 mods);
bool Sheetrelay_AboutSelected(Instance * self, Instance * item, uint32 mods);
/* The licence texts' window over `master`, when the program has it. */
void OpenLicenses(Instance * master);

}  // namespace zovra::app
