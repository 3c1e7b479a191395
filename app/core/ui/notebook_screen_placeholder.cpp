// Stand-in notebook screen until the frame exists: owns a screen state and shows the
// placeholder page.

#include "core/screen_state.h"
#include "core/ui/notebook_screen_factory.h"
#include "core/ui/placeholder_page.h"

#include <QVBoxLayout>

QWidget* createNotebookScreen(bool isEnglish) {
    auto* screen = new QWidget();
    auto* state = new TarnwickScreenState(isEnglish, screen);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlaceholderPage(screen));
    state->initState();
    return screen;
}
