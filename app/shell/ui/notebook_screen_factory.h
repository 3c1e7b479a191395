#pragma once

class QWidget;

// Makes the notebook screen (TarnwickScreen.fresh): a new screen state over the loaded
// document, opening in the given language. The screen widget owns its state.
QWidget* createNotebookScreen(bool isEnglish);
