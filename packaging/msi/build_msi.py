#!/usr/bin/env python3
"""Builds the per-machine Windows Installer package from the staged program folder with wixl,
then sets with msibuild what wixl 0.101 cannot express, so that the same inputs give the same
bytes:

    build_msi.py --wxs FILE --stage DIR --icon ICO --custom-action DLL --arch win64|win32
        --version V --upgrade-code UUID --product NAME --publisher NAME --description TEXT
        --epoch SECONDS --out FILE

- the codes: one UpgradeCode for both architectures (a 64-bit package replaces a 32-bit one and
  back, so a computer never has two copies starting at logon); the ProductCode, the package code
  and the components' GUIDs are name-based UUIDs (of the architecture and version, or of the
  package's own contents), never random;
- the Run value's component is installed only when AUTOSTART is 1, and weighed again when the
  package runs again (AUTOSTART=0 removes it); another AUTOSTART is refused; the shortcut is a plain
  one; the custom actions run where and when they must; the same package again repairs; the
  choices made at install are read back from where the installed version remembered them;
- the same version with another ProductCode (the other architecture) is replaced, not installed
  beside it;
- the summary's dates are --epoch, and the cabinet's file times are --epoch too; the tables are
  written again in one order (wixl's own order of rows and strings changes from run to run)."""
import argparse
import datetime
import hashlib
import os
import shutil
import subprocess
import tempfile
import uuid

ARCHITECTURES = {
    "win64": {"wixl": "x64", "folder": "ProgramFiles64Folder", "win64": "yes", "text": "64-bit", "template": "x64;1033",
              "rundll32": "[System64Folder]rundll32.exe"},
    "win32": {"wixl": "x86", "folder": "ProgramFilesFolder", "win64": "no", "text": "32-bit", "template": "Intel;1033",
              "rundll32": "[SystemFolder]rundll32.exe"},
}


# Where Windows looks for per-user steps to run at logon; the package's is named by a GUID of its own.
ACTIVE_SETUP_KEY = "Software\\Microsoft\\Active Setup\\Installed Components\\"

# The custom actions' places in the execute sequence.
SEQUENCE = {"RememberAutoStart": 51, "DefaultAutoStart": 52, "RememberInstallFolder": 53,
            "RefuseAutoStart": 54, "TakeOverSetupInstallations": 795, "CloseRunningCopy": 1390, "StartProgramAgain": 6610}


# The Run value's component: its key path a registry value (4), 64-bit (256) in the 64-bit
# package, transitive (64).
RUN_AT_LOGON_ATTRIBUTES = {"win64": 4 + 256 + 64, "win32": 4 + 64}


# The choices an installed version remembered, taken when the command line gives none, and the
# refusal of an AUTOSTART that is no choice: in both sequences. A remembered AUTOSTART other than 0 or 1 (an older version took any value) counts as none.
REMEMBER = {"RememberAutoStart": 'NOT AUTOSTART AND (REMEMBERED_AUTOSTART = "0" OR REMEMBERED_AUTOSTART = "1")',
            "DefaultAutoStart": "NOT AUTOSTART", "RefuseAutoStart": 'AUTOSTART <> "0" AND AUTOSTART <> "1"',
            "RememberInstallFolder": "NOT INSTALLFOLDER AND REMEMBERED_INSTALLFOLDER"}


# --upgrade-code: the same for every version and both architectures (packaging/CMakeLists.txt).
UPGRADE_CODE = None


def guid(value):
    return "{" + str(value).upper() + "}"


def product_code(arch, version):
    return guid(uuid.uuid5(UPGRADE_CODE, f"ProductCode/{arch}/{version}"))


def component_guid(arch, name):
    # Stable across versions: a component keeps its GUID as long as it installs the same thing.
    return guid(uuid.uuid5(UPGRADE_CODE, f"Component/{arch}/{name}"))


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(folder) for f in files)


def icons_fragment(stage, source, arch):
    icons = sorted(os.listdir(os.path.join(stage, "icons")), key=lambda n: (len(n), n))
    key = ' KeyPath="yes"'
    files = "\n".join(f'        <File Id="Icon{i}" Name="{name}" Source="{source}/icons/{name}"{key if i == 0 else ""}/>'
                      for i, name in enumerate(icons))
    return f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Fragment>
    <DirectoryRef Id="IconsFolder">
      <Component Id="Icons" Guid="{component_guid(arch, 'Icons')}" Win64="{ARCHITECTURES[arch]['win64']}">
{files}
      </Component>
    </DirectoryRef>
    <ComponentGroup Id="Icons">
      <ComponentRef Id="Icons"/>
    </ComponentGroup>
  </Fragment>
</Wix>
"""


def inputs_digest(folder):
    """The package code: the same for the same inputs, another for any change in them."""
    digest = hashlib.sha256()
    for d, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for f in sorted(files):
            path = os.path.join(d, f)
            digest.update(os.path.relpath(path, folder).encode() + b"\0")
            with open(path, "rb") as data:
                digest.update(hashlib.sha256(data.read()).digest())
    return digest.hexdigest()


def rebuild(msi, tmp, out, env):
    """wixl numbers its strings, and so orders some tables' rows, differently from run to run: the
    package is written again into a new database, every table imported with its rows sorted and
    in the order of the tables' names, then the streams."""
    folder = os.path.join(tmp, "tables")
    os.makedirs(folder)

    # msiinfo export writes a table's streams into a folder named after it, in its working folder.
    def run(*args):
        return subprocess.run(args, check=True, capture_output=True, text=True, cwd=folder).stdout

    idts = []
    for table in sorted(run("msiinfo", "tables", msi).split()):
        if table == "_ForceCodepage":
            continue
        lines = run("msiinfo", "export", msi, table).replace("\r\n", "\n").split("\n")
        header, rows = lines[:3], sorted(line for line in lines[3:] if line)
        idt = os.path.join(folder, table + ".idt")
        with open(idt, "w", encoding="cp1252", newline="") as f:
            f.write("\r\n".join(header + rows) + "\r\n")
        idts.append(idt)
    # The summary last of the tables, the cabinet after them.
    idts.sort(key=lambda path: os.path.basename(path) == "_SummaryInformation.idt")
    args = [x for idt in idts for x in ("-i", idt)]
    for stream in sorted(run("msiinfo", "streams", msi).split()):
        if stream.endswith(".cab"):
            path = os.path.join(folder, stream)
            with open(path, "wb") as f:
                f.write(subprocess.run(["msiinfo", "extract", msi, stream], check=True, capture_output=True).stdout)
            args += ["-a", stream, path]
    subprocess.run(["msibuild", out, *args], check=True, env=env, cwd=folder)


def main():
    p = argparse.ArgumentParser()
    for name in ("wxs", "stage", "icon", "custom-action", "arch", "version", "upgrade-code", "product",
                 "publisher", "description", "out"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--epoch", type=int, required=True)
    a = p.parse_args()
    global UPGRADE_CODE
    UPGRADE_CODE = uuid.UUID(a.upgrade_code)
    # msitools write and read the summary's dates as local time: every tool here runs in UTC.
    os.environ["TZ"] = "UTC"
    arch = ARCHITECTURES[a.arch]
    code = product_code(a.arch, a.version)

    with tempfile.TemporaryDirectory() as tmp:
        # wixl takes only relative source paths: the inputs are linked into its working folder.
        # The cabinet keeps each file's time: a copy of the stage, every file dated --epoch.
        shutil.copytree(a.stage, os.path.join(tmp, "stage"))
        for name, target in (("program.ico", a.icon), ("close_running_copy.dll", a.custom_action)):
            shutil.copyfile(target, os.path.join(tmp, name))
        for folder, _, files in os.walk(tmp):
            for f in files:
                os.utime(os.path.join(folder, f), (a.epoch, a.epoch))
        fragment = os.path.join(tmp, "icons.wxs")
        with open(fragment, "w", encoding="utf-8") as f:
            f.write(icons_fragment(a.stage, "stage", a.arch))
        defines = {
            "ProductCode": code, "UpgradeCode": guid(UPGRADE_CODE), "Version": a.version,
            "Product": a.product, "Publisher": a.publisher, "Description": a.description,
            "ArchText": arch["text"], "ProgramFilesFolder": arch["folder"], "Win64": arch["win64"],
            "Stage": "stage", "Icon": "program.ico", "CustomActionDll": "close_running_copy.dll",
            "SizeKB": str((folder_bytes(a.stage) + os.path.getsize(a.custom_action)) // 1024),
            "GuidProgram": component_guid(a.arch, "Program"), "GuidRunAtLogon": component_guid(a.arch, "RunAtLogon"),
            "GuidRemembered": component_guid(a.arch, "Remembered"), "GuidLogonStep": component_guid(a.arch, "LogonStep"),
            "ActiveSetupKey": ACTIVE_SETUP_KEY + guid(uuid.uuid5(UPGRADE_CODE, "ActiveSetup")),
            "ActiveSetupVersion": a.version.replace(".", ","), "RunDll32": arch["rundll32"],
        }
        # The package code names the package's contents: the files, the source, how it is built.
        shutil.copyfile(a.wxs, os.path.join(tmp, "package.wxs"))
        shutil.copyfile(os.path.abspath(__file__), os.path.join(tmp, "build_msi.py"))
        package_code = guid(uuid.uuid5(UPGRADE_CODE, "Package/" + inputs_digest(tmp) + "/" + repr(sorted(defines.items()))))
        built = os.path.join(tmp, "package.msi")
        wxs = "package.wxs"
        # wixl and msibuild date the summary from the clock: a frozen one, at --epoch. libfaketime
        # is preloaded directly: an absolute time without "@" stops its clock there. The faketime
        # wrapper ran the clock from a whole-second offset (a second could tick over in a run) and
        # left named semaphores behind in /dev/shm, on which a later wrapper that drew the same
        # process id failed.
        frozen = datetime.datetime.fromtimestamp(a.epoch, datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S")
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(a.epoch), LD_PRELOAD="/usr/$LIB/faketime/libfaketime.so.1",
                   FAKETIME=frozen, FAKETIME_DONT_FAKE_MONOTONIC="1")
        variables = [x for k, v in defines.items() for x in ("-D", f"{k}={v}")]
        subprocess.run(["wixl", "--arch", arch["wixl"], "-o", built, *variables, wxs, "icons.wxs"],
                       check=True, env=env, cwd=tmp)
        queries = [
            # wixl 0.101 takes no Condition inside a Component. Transitive (64): a repair or a
            # change (the package run again with AUTOSTART=0 or 1) weighs the condition again and
            # removes or installs the Run value.
            "UPDATE `Component` SET `Condition` = 'AUTOSTART = \"1\"' WHERE `Component` = 'RunAtLogon'",
            f"UPDATE `Component` SET `Attributes` = {RUN_AT_LOGON_ATTRIBUTES[a.arch]} WHERE `Component` = 'RunAtLogon'",
            # The Run value goes whenever the always installed component is installed or
            # reinstalled; the Run value's own component, installed after it, writes it again when
            # AUTOSTART is 1. (Wine 8 weighs no transitive condition again: this removes it there.)
            "CREATE TABLE `RemoveRegistry` (`RemoveRegistry` CHAR(72) NOT NULL, `Root` SHORT NOT NULL, "
            "`Key` CHAR(255) NOT NULL LOCALIZABLE, `Name` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL "
            "PRIMARY KEY `RemoveRegistry`)",
            "INSERT INTO `RemoveRegistry` (`RemoveRegistry`, `Root`, `Key`, `Name`, `Component_`) VALUES "
            "('RemoveRunAtLogon', 2, 'Software\\Microsoft\\Windows\\CurrentVersion\\Run', 'QuorvexV3_SysTray', 'Remembered')",
            # A plain shortcut to the program: wixl makes it an advertised one (its target the
            # feature), which starts Windows Installer's repair check on every click.
            "UPDATE `Shortcut` SET `Target` = '[#ProgramExe]' WHERE `Shortcut` = 'StartMenuShortcut'",
            # The custom actions' types without wixl's NoImpersonate (2048), which only deferred
            # actions heed: immediate ones run as the installing user, in that user's session.
            *[f"UPDATE `CustomAction` SET `Type` = 1 WHERE `Action` = '{action}'"
              for action in ("CloseRunningCopy", "TakeOverSetupInstallations", "RefuseAutoStart", "StartProgramAgain")],
            "UPDATE `CustomAction` SET `Type` = 51 WHERE `Type` = 2099",
            # Their places, which wixl does not keep: the remembered choices right after AppSearch
            # reads them, the close before Windows Installer looks for files in use.
            *[f"UPDATE `InstallExecuteSequence` SET `Sequence` = {n} WHERE `Action` = '{action}'"
              for action, n in SEQUENCE.items()],
            # With the full UI, the UI sequence resolves the folder before the execute sequence
            # starts: it reads the remembered choices too.
            "DELETE FROM `InstallUISequence` WHERE `Action` = 'AppSearch'",
            "INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('AppSearch', 50)",
            *[f"INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('{action}', '{condition}', {SEQUENCE[action]})"
              for action, condition in REMEMBER.items()],
            # The old version goes before the new one is installed, so that nothing of it stays.
            "UPDATE `InstallExecuteSequence` SET `Sequence` = 1410 WHERE `Action` = 'RemoveExistingProducts'",
            # The same version of the other architecture is replaced too (VersionMaxInclusive).
            # (Attributes is part of the key: the row is written again.)
            "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'",
            "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES "
            f"('{guid(UPGRADE_CODE)}', '{a.version}', 513, 'WIX_UPGRADE_DETECTED')",
            # The same package again repairs: missing or older files, the registry, the shortcut.
            "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('RepairWhenInstalled', 51, 'REINSTALL', 'ALL')",
            "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES "
            "('RepairWhenInstalled', 'Installed AND NOT REMOVE AND NOT REINSTALL AND NOT UPGRADINGPRODUCTCODE', 790)",
            # The Apps entry names the folder (InstallLocation), as the setup program's does.
            "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES "
            "('SetInstallLocation', 51, 'ARPINSTALLLOCATION', '[INSTALLFOLDER]')",
            "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('SetInstallLocation', 1001)",
            # What an administrator sets survives a managed (elevated, server-side) install.
            "UPDATE `Property` SET `Value` = 'AUTOSTART;INSTALLFOLDER;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' "
            "WHERE `Property` = 'SecureCustomProperties'",
        ]
        for query in queries:
            subprocess.run(["msibuild", built, "-q", query], check=True)
        subprocess.run(["msibuild", built, "-s", f"{a.product} {a.version} ({arch['text']})",
                        a.publisher, arch["template"], package_code], check=True, env=env)
        result = os.path.join(tmp, "result.msi")
        rebuild(built, tmp, result, env)
        shutil.move(result, a.out)


if __name__ == "__main__":
    main()
