// A display that is only its cells: the backend every console test checks.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"

class MemoryDisplay : public Display {
  public:
    explicit MemoryDisplay(int columns = 80, int rows = 25);

    DisplayMode mode() override { return mode_; }
    void set_mode(DisplayMode mode) override;
    CursorState cursor() override { return cursor_; }
    void place_cursor(int row, int column) override;
    void show_cursor(CursorShape shape) override;
    void hide_cursor() override;
    void write_cells(int row, int column, const std::uint8_t* characters, std::size_t count,
                     std::uint8_t attribute) override;
    void scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) override;
    void fill(int top, int left, int bottom, int right, std::uint8_t attribute) override;
    void load_palette() override { ++palette_loads; }
    void beep() override { ++beeps; }
    void present() override { ++presents; }
    void release() override { ++releases; }
    Cell cell(int row, int column) override;

    // Test controls and observations.
    void set_start_cursor(CursorState cursor) { cursor_ = cursor; }
    void set_device_mode(DisplayMode mode);  // what mode() reports, without blanking
    std::string row_text(int row) const;     // the characters of one row
    std::string dump() const;                // every row, then the attributes, for failures

    int palette_loads = 0;
    int beeps = 0;
    int presents = 0;
    int releases = 0;
    int mode_sets = 0;
    int write_calls = 0;  // write_cells calls: runs count once

  private:
    Cell& at(int row, int column);
    DisplayMode mode_;
    std::vector<Cell> cells_;
    CursorState cursor_{};
};
