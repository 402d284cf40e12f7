#!/usr/bin/env python3
"""Writes a lab shaped like the Samba test network (scripts/samba-network.sh): the same machine
names in workgroup LABNET, the same folders on drive C, the same registry values the network's
machines are seeded with, the administrator logged on at every machine but each fourth (where
only the last user's name is left). Usage: lab-like-samba.py LAB_FOLDER MACHINE..."""
import json
import os
import sys

PROFILES = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList"
SHELL = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
LOGONUI = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Authentication\LogonUI"
CURRENT = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion"
DRIVE = [
    "Windows/System32", "Windows/Temp", "Program Files", "Program Files (x86)",
    "ProgramData/Microsoft/Windows/Start Menu/Programs/Startup", "Users/Public/Desktop",
    "Users/Public/Documents", "Users/Administrator/Desktop", "Users/Administrator/Documents",
    "Users/Administrator/AppData/Roaming/Microsoft/Windows/Start Menu/Programs",
    "Users/jsmith/Desktop", "Users/jsmith/AppData/Roaming",
]


def reg_text(value):
    return '"' + value.replace("\\", "\\\\") + '"'


def expand_hex(value):
    data = (value + "\0").encode("utf-16-le")
    return "hex(2):" + ",".join("%02x" % b for b in data)


def machine_sid(number):
    return "S-1-5-21-3000000000-3000000001-%d" % (3000000000 + number)


def write_machine(lab, name, number, local):
    sid = machine_sid(number) + "-500"
    for folder in DRIVE:
        os.makedirs(os.path.join(lab, name, "C", folder), exist_ok=True)
    with open(os.path.join(lab, name, "C", "Windows", "win.ini"), "w") as f:
        f.write("Windows NT\r\n")
    lines = ["Windows Registry Editor Version 5.00", "",
             "[%s]" % CURRENT, '"CurrentVersion"="6.1"', '"SystemRoot"="C:\\\\Windows"', "",
             "[%s]" % PROFILES, '"ProfilesDirectory"=%s' % expand_hex(r"%SystemDrive%\Users"), "",
             "[%s\\%s]" % (PROFILES, sid),
             '"ProfileImagePath"=%s' % expand_hex(r"%SystemDrive%\Users\Administrator"), "",
             "[%s]" % SHELL, '"Common Desktop"=%s' % reg_text(r"C:\Users\Public\Desktop"),
             '"Common Programs"=%s'
             % reg_text(r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs"), "",
             "[%s]" % LOGONUI,
             '"LastLoggedOnSAMUser"=%s' % reg_text(name + "\\Administrator"), ""]
    with open(os.path.join(lab, name, "HKLM.reg"), "w") as f:
        f.write("\r\n".join(lines) + "\r\n")
    user = ["Windows Registry Editor Version 5.00", "",
            r"[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders]",
            '"Desktop"=%s' % reg_text(r"C:\Users\Administrator\Desktop"),
            '"Programs"=%s' % reg_text(
                r"C:\Users\Administrator\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"),
            ""]
    with open(os.path.join(lab, name, "C", "Users", "Administrator", "NTUSER.DAT"), "w") as f:
        f.write("\r\n".join(user) + "\r\n")
    entry = {"name": name, "domain": "LABNET", "os": "6.1", "sid": machine_sid(number),
             "address": "127.0.0.%d" % (10 + number if number else 1),
             "accounts": [{"name": "Administrator", "rid": 500, "type": "user",
                           "password": "lab"}]}
    if local:
        entry["interactiveUser"] = "ADMINPC\\Administrator"
    elif number % 4 != 0:
        entry["interactiveUser"] = name + "\\Administrator"
    if not local:
        entry["administrators"] = [name + "\\Administrator", "ADMINPC\\Administrator"]
    return entry


def main():
    lab, names = sys.argv[1], sys.argv[2:]
    os.makedirs(lab, exist_ok=True)
    machines = [write_machine(lab, "ADMINPC", 0, True)]
    for name in names:
        machines.append(write_machine(lab, name, int(name[3:]), False))
    with open(os.path.join(lab, "lab.json"), "w") as f:
        json.dump({"format": 1, "name": "Shaped like the Samba test network",
                   "localComputer": "ADMINPC", "identity": "ADMINPC\\Administrator",
                   "providers": [{"name": "Microsoft Windows Network", "domains": ["LABNET"]}],
                   "domains": [{"name": "LABNET"}], "machines": machines}, f, indent=1)


main()
