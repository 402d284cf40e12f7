#pragma once

#include <QDir>

/// Pictures of the live update's dialogs as the user meets them: the question when a newer
/// version is found, the download's progress, and the answer when there is none.
bool UpdatePictures(const QDir& folder);
