// The network drive connector: maps a share to a drive and asks for a user name and a
// password when the share refuses. Plain C++, all text UTF-8. The outside world comes in
// through NetworkProvider (the operating system's network calls) and UserInterface
// (message boxes and the login dialog).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sharemount {

// Caption of every message box.
inline constexpr std::string_view libraryTitle = "Sharemount";

// "Remember the mapping for later logons": the flags of every second and dialog attempt.
inline constexpr std::uint32_t connectUpdateProfile = 1;

// The values of the operating system's network resource record. The comment and the
// provider name are always null, so they have no member here.
struct NetworkResource {
    static constexpr std::uint32_t scopeGlobalNet = 2;
    static constexpr std::uint32_t typeAny = 0;
    static constexpr std::uint32_t displayTypeShare = 3;

    std::uint32_t scope = scopeGlobalNet;
    std::uint32_t type = typeAny;
    std::uint32_t displayType = displayTypeShare;
    std::uint32_t usage = 0;
    std::string localName;
    std::string remoteName;

    bool operator==(const NetworkResource&) const = default;
};

// The two calls of the network provider. Both answer 0 on success and a Windows system
// error code otherwise; a failure that is not an answer of the network (a text that cannot
// be converted, a missing library) is thrown as an exception whose what() is shown to the
// operator.
class NetworkProvider {
public:
    virtual ~NetworkProvider() = default;
    virtual std::uint32_t addConnection(const std::string& remoteName, const std::string& password,
                                        const std::string& localName) = 0;
    virtual std::uint32_t addConnection2(const NetworkResource& resource, const std::string& password,
                                         const std::string& userName, std::uint32_t flags) = 0;
};

enum class LoginBox { userName, password };

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // An OK-only message box without icon, captioned with libraryTitle.
    virtual void showMessage(const std::string& text) = 0;
    // Shows the login dialog if it is hidden (creating it on first use), selects the whole
    // text of `box` and puts the focus there. The boxes keep whatever was typed before.
    virtual void showLoginDialog(LoginBox box) = 0;
    virtual void hideLoginDialog() = 0;
};

// Overwrites the characters before the string is emptied, for passwords.
void wipe(std::string& text) noexcept;

// The four values of the last Connection call; empty before the first.
class ComponentState {
public:
    ComponentState() = default;
    ComponentState(const ComponentState&) = delete;
    ComponentState& operator=(const ComponentState&) = delete;
    ~ComponentState();

    void replace(std::string path, std::string localName, std::string userName, std::string password);

    const std::string& path() const { return path_; }
    const std::string& localName() const { return localName_; }
    const std::string& userName() const { return userName_; }
    const std::string& password() const { return password_; }

private:
    std::string path_;
    std::string localName_;
    std::string userName_;
    std::string password_;
};

// What the login dialog holds: it is created at its first showing, afterwards only hidden,
// and its two boxes keep what the operator typed.
class LoginDialog {
public:
    LoginDialog() = default;
    LoginDialog(const LoginDialog&) = delete;
    LoginDialog& operator=(const LoginDialog&) = delete;
    ~LoginDialog();

    bool created() const { return created_; }
    bool visible() const { return visible_; }
    LoginBox focus() const { return focus_; }
    const std::string& text(LoginBox box) const;
    // The operator typed into a box.
    void setText(LoginBox box, std::string text);

private:
    friend class Connector;
    void show(LoginBox box);
    void hide();

    bool created_ = false;
    bool visible_ = false;
    LoginBox focus_ = LoginBox::userName;
    std::string userName_;
    std::string password_;
};

// The drive name as the second attempt and the dialog pass it: with a colon at the end,
// added only when the caller left it out.
std::string driveWithColon(std::string_view localName);

class Connector {
public:
    // Connection's answers.
    static constexpr std::int32_t mappedAtFirstAttempt = 1;
    static constexpr std::int32_t notMappedAtFirstAttempt = 2;

    Connector(NetworkProvider& provider, UserInterface& ui);

    // Stores the four values, makes the first attempt and returns 1 when it mapped the share,
    // 2 otherwise (whatever the second attempt or the dialog did afterwards).
    std::int32_t connection(std::string path, std::string localName, std::string userName,
                            std::string password);
    // The first attempt alone, on the values of the last Connection call: no password, the
    // drive name unchanged. True when the share was mapped.
    bool firstConnection();

    // The dialog's buttons "연 결" and "취 소".
    void connectPressed();
    void cancelPressed();

    const ComponentState& state() const { return state_; }
    LoginDialog& dialog() { return dialog_; }
    const LoginDialog& dialog() const { return dialog_; }

private:
    enum class Attempt { first, later };

    void secondConnection();
    void dialogConnection();
    void react(std::uint32_t code, Attempt attempt);
    void showDialog(LoginBox box);
    void hideDialog();
    NetworkResource resource() const;

    NetworkProvider& provider_;
    UserInterface& ui_;
    ComponentState state_;
    LoginDialog dialog_;
};

}  // namespace sharemount
