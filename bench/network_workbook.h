// The benchmark network: a workbook of N exchanger rows written with libxlsxwriter.
//
// Seven rows make one unit of a real-looking network: two exchangers that divide a cold stream at
// its start and join in a mixer in front of a third, that third in series through a destination
// into a heater, two heaters behind it that end in a "MIXER", and a product cooler. The three
// two-sided exchangers of every unit also cool one of a few long hot streams (120 exchangers
// each), so both short and long streams grow with N. Rows are cut at N.
#pragma once

#include <xlsxwriter.h>

#include <string>

inline bool WriteNetworkWorkbook(const std::string& path, long exchangers) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows are written in order
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Network");
    worksheet_write_string(ws, 0, 0, "Heat Exchanger", nullptr);
    const char* units[] = {"C", "C", "C", "C", "kW"};
    const int unitCols[] = {3, 5, 8, 10, 12};
    for (int i = 0; i < 5; ++i) worksheet_write_string(ws, 1, unitCols[i], units[i], nullptr);

    long row = 2;
    auto put = [&](const std::string& name, const char* type, const std::string& cold, double ci, double co,
                   const std::string& cd, const std::string& hot, double hi, double ho, const std::string& hd,
                   double duty) {
        if (row - 2 >= exchangers) return;
        worksheet_write_string(ws, row, 0, name.c_str(), nullptr);
        if (*type) worksheet_write_string(ws, row, 1, type, nullptr);
        worksheet_write_string(ws, row, 2, cold.c_str(), nullptr);
        if (ci > -1e9)
            worksheet_write_number(ws, row, 3, ci, nullptr), worksheet_write_number(ws, row, 5, co, nullptr);
        if (!cd.empty()) worksheet_write_string(ws, row, 6, cd.c_str(), nullptr);
        worksheet_write_string(ws, row, 7, hot.c_str(), nullptr);
        if (hi > -1e9)
            worksheet_write_number(ws, row, 8, hi, nullptr), worksheet_write_number(ws, row, 10, ho, nullptr);
        if (!hd.empty()) worksheet_write_string(ws, row, 11, hd.c_str(), nullptr);
        worksheet_write_number(ws, row, 12, duty, nullptr);
        ++row;
    };
    const double none = -2e9;
    // Each pass writes seven exchangers; `put` advances `row`.
    for (long u = 0;; ++u) {
        if (row - 2 >= exchangers) break;
        const std::string p = "E" + std::to_string(u), c = "C" + std::to_string(u);
        const std::string h = "H" + std::to_string(u / 40);
        const double t = 900.0 - 6.0 * static_cast<double>(u % 40);  // hot chain: each exchanger 2 C lower
        put(p + "A", "", c, 20, 60, p + "C", h, t, t - 1, "", 1000);
        put(p + "B", "", c, 20, 40, p + "C", h, t - 2, t - 3, "", 1500);
        put(p + "C", "", c, 45, 80, p + "D", h, t - 4, t - 5, "", 500);
        put(p + "D", "heater", c, 80, 120, "", "HP Steam", none, none, "", 800);
        put(p + "E", "heater", c, 120, 150, "MIXER", "Fuel Gas", none, none, "", 600);
        put(p + "F", "heater", c, 120, 140, "MIXER", "Fuel Gas", none, none, "", 400);
        put(p + "G", "cooler", "CW", none, none, "", "P" + std::to_string(u), 150, 60, "", 900);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}
