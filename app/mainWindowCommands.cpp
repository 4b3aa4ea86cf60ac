/* The main window's page, Load, Save, Scan, Send, cancel and look-up commands.
 *
 * Each runs on the main window from its button or menu item. They are filled by the pages' and
 * the look-up's work; until then each does nothing.
 */
#include "app/mainWindow.h"

namespace zovra::app {

void Sheetrelay::OnLoad(Instance *) {}
void Sheetrelay::OnSave(Instance *) {}
void Sheetrelay::OnScan(Instance *) {}
void Sheetrelay::OnSend(Instance *) {}
void Sheetrelay::OnLookUp(Instance *) {}
void Sheetrelay::OnPreviousImage(Instance *) {}
void Sheetrelay::OnNextImage(Instance *) {}
void Sheetrelay::OnDeleteImage(Instance *) {}
void Sheetrelay::OnClearImages(Instance *) {}
void Sheetrelay::OnPreviewClicked(Instance *) {}
void Sheetrelay::OnCancelStudy(Instance *) {}
void Sheetrelay::OnCancelAll(Instance *) {}

}  // namespace zovra::app
