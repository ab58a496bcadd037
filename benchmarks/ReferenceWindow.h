#pragma once

#include <QWidget>

// The statistics window of the whole-run references, in plain Qt Widgets: the seventeen
// read-only fields and the button at the designed places and fonts, on a client area of the
// designed size. Its first click shows two information boxes (the computer name, the system
// folder), and every click fills the fields from the system queries with setText. With
// `captions`, the sixteen captions stand beside the fields as plain labels, and the client
// area stands centred in the window, as the statistics window's does.
QWidget* referenceWindow(bool captions);
