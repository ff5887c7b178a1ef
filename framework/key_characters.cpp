/*
 * Maps a virtual key code to one unshifted character: letters and digits pass through unchanged,
 * keypad digits are computed, and a switch answers the rest, with 0 for a key it doesn't list.
 */
#include "framework/key_characters.h"

#include "framework/window_system.h"

std::uint8_t FWKeyCharacter(std::uint16_t vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<std::uint8_t>(vk);
  if (vk >= FWKey::kNumpad0 && vk <= FWKey::kNumpad0 + 9) return static_cast<std::uint8_t>('0' + vk - FWKey::kNumpad0);
  switch (vk) {
    case FWKey::kBack: return 8;
    case FWKey::kTab: return 9;
    case FWKey::kReturn: return 13;
    // Kept apart from Return's 13 so callers can tell the keys apart; FWIsReturnCharacter accepts
    // both.
    case FWKey::kEnter: return 3;
    case FWKey::kEscape: return 27;
    case FWKey::kSpace: return ' ';
    case FWKey::kMultiply: return '*';
    case FWKey::kAdd: return '+';
    case FWKey::kSubtract: return '-';
    case FWKey::kDecimal: return '.';
    case FWKey::kDivide: return '/';
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    case 0xE2: return '<';
    default: return 0;
  }
}
