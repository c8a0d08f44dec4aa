#pragma once
// The program-wide values a child role of the program takes over from the test program as it starts, as a fork
// copied them: what its store and its results read. Its data folder (event log, notes of journal names), its name
// (written into a header it stores), whether it runs compiled (what a trapped error does), the quality it starts
// JPEG at, and how long it waits for a heat's lock.
#include "Child_role.h"
#include "shell/Module_Vantorel.h"
#include "store/Binary_file.h"

#include <chrono>
#include <string>

[[maybe_unused]] inline const bool program_values_carried =
    Carry_To_Child_Roles(
        "data folder", [] { return Module_Vantorel::AppData_Folder; },
        [](const std::string& text) { Module_Vantorel::AppData_Folder = text; }) &&
    Carry_To_Child_Roles(
        "program name", [] { return Module_Vantorel::Program_Name; },
        [](const std::string& text) { Module_Vantorel::Program_Name = text; }) &&
    Carry_To_Child_Roles(
        "compiled", [] { return std::string(Module_Vantorel::Is_Compiled ? "1" : "0"); },
        [](const std::string& text) { Module_Vantorel::Is_Compiled = text == "1"; }) &&
    Carry_To_Child_Roles(
        "JPEG quality", [] { return std::to_string(Module_Vantorel::JPG_Start_Quality); },
        [](const std::string& text) { Module_Vantorel::JPG_Start_Quality = static_cast<int16_t>(std::stoi(text)); }) &&
    Carry_To_Child_Roles(
        "lock wait", [] { return std::to_string(Binary_file::Longest_Lock_Wait().count()); },
        [](const std::string& text) { Binary_file::Set_Lock_Wait(std::chrono::milliseconds(std::stoll(text))); });
