#include "chime.h"

#include "gfx/gfx.h"
#include "pc/dos.h"

namespace chime {

using namespace gfx;

namespace {

// The FM card's registers: the index at 388h, the data at 389h, with the waits
// between them the card needed (reads of the status port).
void fm(uint8_t reg, uint8_t value) {
    dos::outp(0x388, reg);
    for (int i = 0; i < 6; ++i) dos::inp(0x388);
    dos::outp(0x389, value);
    for (int i = 0; i < 35; ++i) dos::inp(0x388);
}

// A voice of the chord on FM channel `channel`: a soft organ (two operators
// in series, the modulator quiet), F-number and block.
void fm_voice(uint8_t channel, uint16_t fnum, uint8_t block) {
    const uint8_t op = static_cast<uint8_t>(channel % 3 + channel / 3 * 8);
    fm(static_cast<uint8_t>(0x20 + op), 0x21);  // sustained, multiple 1
    fm(static_cast<uint8_t>(0x23 + op), 0x21);
    fm(static_cast<uint8_t>(0x40 + op), 0x18);  // the modulator's level
    fm(static_cast<uint8_t>(0x43 + op), 0x00);  // the carrier loud
    fm(static_cast<uint8_t>(0x60 + op), 0xF3);  // attack, decay
    fm(static_cast<uint8_t>(0x63 + op), 0xF3);
    fm(static_cast<uint8_t>(0x80 + op), 0x26);  // sustain, release
    fm(static_cast<uint8_t>(0x83 + op), 0x26);
    fm(static_cast<uint8_t>(0xC0 + channel), 0x04);  // feedback 2, in series
    fm(static_cast<uint8_t>(0xA0 + channel), static_cast<uint8_t>(fnum));
    fm(static_cast<uint8_t>(0xB0 + channel),
       static_cast<uint8_t>(0x20 | block << 2 | (fnum >> 8 & 3)));  // key on
}

void fm_key_off(uint8_t channel, uint16_t fnum, uint8_t block) {
    fm(static_cast<uint8_t>(0xB0 + channel), static_cast<uint8_t>(block << 2 | (fnum >> 8 & 3)));
}

void speaker_on(uint16_t divisor) {
    dos::outp(0x43, 0xB6);  // channel 2, low then high byte, mode 3
    dos::outp(0x42, static_cast<uint8_t>(divisor));
    dos::outp(0x42, static_cast<uint8_t>(divisor >> 8));
    dos::outp(0x61, static_cast<uint8_t>(dos::inp(0x61) | 3));
}

void speaker_off() {
    dos::outp(0x61, static_cast<uint8_t>(dos::inp(0x61) & ~3));
}

void bar(uint16_t x0, uint16_t y0, uint16_t w, uint16_t h, int8_t colour) {
    for (uint16_t y = y0; y < y0 + h; ++y)
        for (uint16_t x = x0; x < x0 + w; ++x) putpixel(x, y, colour, physicalscreen);
}

// The scale's bars: the n-th note's bar stands higher, lit while it sounds.
void scale_bar(int note, bool lit) {
    const uint16_t h = static_cast<uint16_t>(30 + note * 12);
    const uint16_t x = static_cast<uint16_t>(16 + note * 24);
    bar(x, static_cast<uint16_t>(150 - h), 18, h, static_cast<int8_t>(lit ? 14 : 8));
}

// The chord's three bars, at the right.
void chord_bars(bool lit) {
    for (int i = 0; i < 3; ++i)
        bar(static_cast<uint16_t>(228 + i * 28), static_cast<uint16_t>(60 - i * 14), 20,
            static_cast<uint16_t>(90 + i * 14), static_cast<int8_t>(lit ? 12 : 4));
}

struct Voice {
    uint16_t fnum;
    uint8_t block;
};
// C4, E4, G4: f = F-number × 49 716 / 2^(20 - block).
constexpr Voice kChord[3] = {{345, 4}, {435, 4}, {517, 4}};

bool escape_pressed() {
    while (dos::kbhit())
        if (dos::getch() == 27) return true;
    return false;
}

}  // namespace

bool fm_card_present() {
    fm(4, 0x60);  // both timers masked and stopped
    fm(4, 0x80);  // the flags cleared
    const uint8_t before = dos::inp(0x388);
    fm(2, 0xFF);  // timer 1 one step from its overflow
    fm(4, 0x21);  // timer 1 started
    for (int i = 0; i < 100; ++i) dos::inp(0x388);
    const uint8_t after = dos::inp(0x388);
    fm(4, 0x60);
    fm(4, 0x80);
    return (before & 0xE0) == 0x00 && (after & 0xE0) == 0xC0;
}

void play_once() {
    for (int note = 0; note < 8; ++note) scale_bar(note, false);
    chord_bars(false);
    for (int note = 0; note < 8; ++note) {
        scale_bar(note, true);
        speaker_on(kScale[note]);
        dos::delay(kNoteMs);
        scale_bar(note, false);
    }
    speaker_off();
    chord_bars(true);
    for (uint8_t ch = 0; ch < 3; ++ch) fm_voice(ch, kChord[ch].fnum, kChord[ch].block);
    dos::delay(kChordMs);
    for (uint8_t ch = 0; ch < 3; ++ch) fm_key_off(ch, kChord[ch].fnum, kChord[ch].block);
    chord_bars(false);
    dos::delay(500);  // the chord's release
}

int16_t run() {
    set_vga_mode();
    create_screen(0);
    const bool fm_there = fm_card_present();
    do {
        play_once();
    } while (!escape_pressed() && fm_there);
    speaker_off();
    set_text_mode();
    return 0;
}

}  // namespace chime
