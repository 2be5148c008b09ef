#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vterm.h>

#include "tests/e2e/PtyTerminal.h"

namespace e2e {

// The DEC private modes a program can leave on that change what the screen
// shows or what keys send, as libvterm reports them.
inline constexpr int kReportedModes[] = {1, 5, 6, 7, 25, 69, 1000, 1002, 1003, 1004, 1005, 1006, 1015, 1047, 2004};

// What the terminal answers a program that asks for `modes` (DECRQM): one
// "?N:S" a mode, S being 1 for set, 2 for reset, 0 for unknown.
inline std::string ReportModes(PtyTerminal& terminal, std::initializer_list<int> modes) {
  std::string report;
  for (const int mode : modes) {
    const std::string query = "\x1b[?" + std::to_string(mode) + "$p";
    const std::string answer =
        terminal.Capture([&](VTerm* vt) { vterm_input_write(vt, query.data(), query.size()); });
    // The answer reads ESC [ ? N ; S $ y.
    const std::size_t semicolon = answer.find(';');
    report += '?';
    report += std::to_string(mode);
    report += ':';
    report += semicolon == std::string::npos ? "-" : answer.substr(semicolon + 1, 1);
    report += ' ';
  }
  return report;
}

inline std::string ReportModes(PtyTerminal& terminal) {
  std::string report;
  for (const int mode : kReportedModes) report += ReportModes(terminal, {mode});
  return report;
}

// What the terminal would send the program for a key of each kind and for
// the events it may report: cursor key, keypad key, a paste, focus, a click.
inline std::string WhatKeysSend(PtyTerminal& terminal) {
  const auto shown = [](const std::string& bytes) {
    std::string text;
    for (const char c : bytes) text += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    return text;
  };
  std::string report;
  report += "up=" + shown(terminal.Capture([](VTerm* vt) { vterm_keyboard_key(vt, VTERM_KEY_UP, VTERM_MOD_NONE); }));
  report += " keypad1=" + shown(terminal.Capture([](VTerm* vt) { vterm_keyboard_key(vt, VTERM_KEY_KP_1, VTERM_MOD_NONE); }));
  report += " paste=" + shown(terminal.Capture([](VTerm* vt) {
    vterm_keyboard_start_paste(vt);
    vterm_keyboard_end_paste(vt);
  }));
  report += " focus=" + shown(terminal.Capture([](VTerm* vt) { vterm_state_focus_in(vterm_obtain_state(vt)); }));
  report += " click=" + shown(terminal.Capture([](VTerm* vt) {
    vterm_mouse_move(vt, 2, 2, VTERM_MOD_NONE);
    vterm_mouse_button(vt, 1, true, VTERM_MOD_NONE);
    vterm_mouse_button(vt, 1, false, VTERM_MOD_NONE);
  }));
  return report;
}

// Every cell of the screen as text: its character, colours and attributes,
// one line a row, and the cursor's place; equal texts are equal pictures.
inline std::string WholePicture(const PtyTerminal& terminal) {
  std::string picture;
  for (int row = 1; row <= 25; ++row) {
    std::string characters;
    std::string looks;
    for (int column = 1; column <= 80; ++column) {
      const Cell cell = terminal.CellAt(column, row);
      characters += cell.text;
      const auto colour = [](const Colour& c) {
        return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
      };
      looks += ' ';
      looks += colour(cell.foreground);
      looks += '/';
      looks += colour(cell.background);
      looks += cell.bold ? "b" : "";
      looks += cell.blink ? "k" : "";
      looks += cell.reverse ? "r" : "";
    }
    picture += characters;
    picture += '\n';
    picture += looks;
    picture += '\n';
  }
  picture += "cursor " + std::to_string(terminal.CursorColumn()) + "," + std::to_string(terminal.CursorRow()) + "\n";
  return picture;
}

// Writes `text` as a program would, at the cursor.
inline void WriteAsAProgram(PtyTerminal& terminal, std::string_view text) {
  terminal.Capture([&](VTerm* vt) { vterm_input_write(vt, text.data(), text.size()); });
}

}  // namespace e2e
