#pragma once

#include <QString>

#include <filesystem>

namespace mixyard {

class MessageService;

// The settings of config.chu, one variable per field under the field's own name. config.chu is
// one fixed-position record in its first 40 bytes (positions are 1-based):
//
//   1 config_hok   2 config_com (number)   3 lpt (number)   4 drv   5 bpan   6-8 unused
//   9 com1_port  10-14 com1_speed  15 com1_chk  16 com1_data  17 com1_stop  18-20 unused
//  21 com2_port  22-26 com2_speed  27 com2_chk  28 com2_data  29 com2_stop
//  30 ram_d  31 company (number)  32-35 ch_tepo  36 as_re  37 sha_d  38-39 t_majin (number)
//  40 unused
struct Settings {
    bool read = false; // config.chu was opened and read

    QString config_hok;
    int config_com = 0; // with one plant: the port that serves plant 1 (1 or 2)
    int lpt = 0;
    QString drv;
    QString bpan; // "1" one plant, "2" two plants

    QString com1_port;  // a digit: the system's serial port number
    QString com1_speed; // five characters as they stand, blanks included
    QString com1_chk;   // parity letter
    QString com1_data;  // data bits
    QString com1_stop;  // stop bits

    QString com2_port;
    QString com2_speed;
    QString com2_chk;
    QString com2_data;
    QString com2_stop;

    QString ram_d;
    int company = 0;
    QString ch_tepo; // "CHUL" in the shipping office
    QString as_re;
    QString sha_d = QStringLiteral("G:"); // drive letter and colon; "G:" when blank
    int t_majin = 0;

    bool twoPlants() const { return bpan == QLatin1String("2"); }
};

// The settings file's name in the working folder.
inline constexpr char configFileName[] = "config.chu";

// Com_Ini: reads config.chu of the working folder. A file that can't be opened shows
// " 환경 화일 열기 실패 " with an OK button (under `title`) and gives empty settings; a short file
// leaves the fields past its end empty.
Settings Com_Ini(const std::filesystem::path& workdir, MessageService& messages, const QString& title);

// Cuts the fields out of the record's bytes (at most 40 are looked at).
Settings parseConfigRecord(const QByteArray& record);

// The numeric value of a text the way the settings read it: leading blanks skipped, then an
// optional sign and the digits up to the first other character; 0 when there are none.
int numericValue(const QString& text);

// The settings text of a serial port: the five speed characters as they stand, then
// ",parity,data,stop" (for example "9600 ,N,8,1").
QString serialSettingsText(const Settings& settings, int port);
// The port number of port 1 or 2: the value of its port digit (0 when blank).
int serialPortNumber(const Settings& settings, int port);

// Which of the two serial ports is open and which plant each one serves:
//   bpan "2":                     port 1 serves plant 1, port 2 serves plant 2;
//   bpan "1", config_com 1:       port 1 serves plant 1, port 2 closed;
//   bpan "1", config_com 2:       port 2 serves plant 1, port 1 closed;
//   bpan "1", other config_com:   both closed, plant 1's frames are addressed to port 1;
//   any other bpan (also without config.chu): one plant, both closed.
struct PortPlan {
    bool twoPlants = false;
    bool portOpen[2] = {false, false}; // port 1, port 2
    int plantOfPort[2] = {0, 0};       // the plant whose messages arrive on port 1 / 2; 0 = none
    int framePortOfPlant[2] = {1, 0};  // where the frames of plant 1 / 2 go; 0 = nowhere

    static PortPlan from(const Settings& settings);
    bool isOpen(int port) const { return port >= 1 && port <= 2 && portOpen[port - 1]; }
    int plantOn(int port) const { return port >= 1 && port <= 2 ? plantOfPort[port - 1] : 0; }
    int framePort(int plant) const { return plant >= 1 && plant <= 2 ? framePortOfPlant[plant - 1] : 0; }
};

} // namespace mixyard
