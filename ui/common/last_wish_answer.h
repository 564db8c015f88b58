// The exit question "Remember settings for next time?" without its window: what each button, the
// "Automatically remember settings" box, Escape and the caption's close button do to its answer.
#pragma once

namespace ui {

// How the exit question ended.
struct LastWishAnswer {
    bool autoRemember = false;         // "Automatically remember settings" was ticked
    bool remember = true;              // ended by "YES"
    bool closedWithoutChoice = false;  // ended by the caption's close button (or Escape, see below)
    bool operator==(const LastWishAnswer&) const = default;
};

// The question's state while it shows. Input after the end is ignored.
class LastWishState {
public:
    void OnYes();
    // Ignored while "NO" is disabled.
    void OnNo();
    // "NO" while it is enabled; while the box is ticked (so "NO" is disabled), the close button:
    // Escape then neither saves nor deletes.
    void OnEscape();
    void OnClose();
    void OnAutoRemember(bool ticked);

    bool NoEnabled() const { return !m_answer.autoRemember; }
    bool Ended() const { return m_ended; }
    const LastWishAnswer& Answer() const { return m_answer; }

private:
    LastWishAnswer m_answer;
    bool m_ended = false;
};

}  // namespace ui
